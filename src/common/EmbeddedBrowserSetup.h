#pragma once

// Settings the embedded web engine reads once, before the application object exists:
// shared GL contexts, and the renderer sandbox. The sandbox stays on for every ordinary
// user, also when the environment asks to turn it off; only the superuser runs without it
// (the engine refuses to start a sandboxed renderer as root). Harmless when the program
// has no web engine.
void PrepareEmbeddedBrowser();
