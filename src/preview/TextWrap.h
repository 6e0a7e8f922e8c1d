#pragma once

#include <QStringView>
#include <QTextOption>

// Qt wraps a run of characters that offers no break (a base64 blob, a minified file, one
// letter held down) by laying the rest of the run out again for every line it fills: time
// that grows with the square of the run's length, minutes for a megabyte. Text holding such
// a run is wrapped anywhere instead, in time that grows with its length; other text keeps
// wrapping at word boundaries.
QTextOption::WrapMode WrapModeFor(QStringView text);
