#pragma once
// Makes the text, memo, number, list, check-box and colour field components the makers of
// their editor kinds; once at start-up (tests call it too).
void RegisterFieldComponents();
