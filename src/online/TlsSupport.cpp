/*
 * Asks Qt's socket class whether it has a usable TLS library.
 */
#include "TlsSupport.h"

#include <QSslSocket>

bool EnableSSL()
{
    return QSslSocket::supportsSsl();
}
