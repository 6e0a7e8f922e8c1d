#pragma once

// Whether this process can make TLS connections: the system's OpenSSL, loaded through Qt's
// network module. Nothing is downloaded for it.
bool EnableSSL();
