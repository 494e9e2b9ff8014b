#pragma once
// Hands the login's global state what it makes of this library: the hint balloon (made and
// styled at once) and the clipboard wrapper (made on first use). Called once by the start-up,
// after the application object exists.
void RegisterUiServices();
