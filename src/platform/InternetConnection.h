#pragma once

// Whether the computer reports a way to the internet: on Linux, a default route (IPv4 or
// IPv6) in the kernel's routing table. It says nothing about whether a server answers.
bool IsInternetConnected();
