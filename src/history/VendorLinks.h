#pragma once

class Clipboard;
class Prompter;

// The main menu's ways to the vendor: its web site, its FAQ page and an e-mail to its
// support address; the addresses are settings of the build.
namespace VendorLinks {

void openSite();
void openFaq();
// Opens a new e-mail to the support address; without a mail program, offers to put the
// address on the clipboard instead.
void writeComments(Prompter &prompter, Clipboard &clipboard);

} // namespace VendorLinks
