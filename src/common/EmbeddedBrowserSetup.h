#pragma once

// Settings the embedded web engine reads once, before the application object exists:
// the GL context it shares with the windows, and the renderer sandbox. The sandbox stays on for every
// ordinary user, also when the environment asks to turn it off; only the superuser runs without it (the engine refuses
// to start a sandboxed renderer as root). Harmless when the program has no web engine.
void PrepareEmbeddedBrowser();

// The shared GL context is made at the first web view, not at the start: a start that
// shows no web page then loads no GL driver (a software one costs a fifth of a second
// and tens of megabytes). PrepareEmbeddedBrowser reserves its place; call this before
// the first web view is made. Later calls do nothing.
void MakeSharedGraphicsContext();
