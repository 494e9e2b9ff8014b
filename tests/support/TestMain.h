#pragma once
// Installs the default responder of tests: any modal window not scripted fails the test.
void InstallUnexpectedDialogGuard();
