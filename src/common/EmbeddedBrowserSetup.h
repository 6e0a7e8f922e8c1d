#pragma once

// Settings the embedded web engine reads once, before the application object exists:
// shared GL contexts, and no renderer sandbox for the superuser (the engine refuses to
// start a sandboxed renderer as root). Harmless when the program has no web engine.
void PrepareEmbeddedBrowser();
