#pragma once

#include <QString>

// The reason libzip gives for one of its error codes (as zip_open reports them).
QString zipErrorText(int code);
