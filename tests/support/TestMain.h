#pragma once
// The entry point of every test program: an offscreen platform, a pinned locale and a guard
// against modal windows that no test scripted. Each half's main makes its own application.

// Installs the default responder of tests: any modal window not scripted fails the test.
void InstallUnexpectedDialogGuard();

// Before the application is made: the offscreen platform, the C locale, GoogleTest's switches.
void PrepareTests(int& argc, char** argv);

// After the application is made: the Polish locale, the guard, every test.
int RunTests();
