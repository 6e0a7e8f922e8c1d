#pragma once

class Clipboard;
class DesktopLauncher;
class Prompter;

// The main menu's ways to the vendor: its web site, its FAQ page and an e-mail to its
// support address; the addresses are settings of the build.
namespace VendorLinks {

void openSite(DesktopLauncher &launcher);
void openFaq(DesktopLauncher &launcher);
// Opens a new e-mail to the support address; without a mail program, offers to put the
// address on the clipboard instead.
void writeComments(DesktopLauncher &launcher, Prompter &prompter, Clipboard &clipboard);

} // namespace VendorLinks
