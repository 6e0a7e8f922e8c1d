#pragma once

// Whether the system says this computer reaches the internet: the desktop's network
// information where a back end for it is loaded, otherwise whether a default route exists.
bool IsOnline();
