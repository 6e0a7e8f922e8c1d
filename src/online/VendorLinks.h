#pragma once

class Clipboard;
class DesktopLauncher;
class Prompter;
class UserNotices;

// The main menu's ways to the vendor: its web site, its FAQ page and an e-mail to its
// support address; the addresses are settings of the build.
namespace VendorLinks {

// A page that no browser could open is told on the status line.
void openSite(DesktopLauncher &launcher, UserNotices &notices);
void openFaq(DesktopLauncher &launcher, UserNotices &notices);
// Opens a new e-mail to the support address; when no mail program could be started (the
// desktop answers later), offers to put the address on the clipboard instead.
void writeComments(DesktopLauncher &launcher, Prompter &prompter, Clipboard &clipboard);

} // namespace VendorLinks
