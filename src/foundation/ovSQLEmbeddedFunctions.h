#pragma once

// The program's own SQL functions, available in every statement on our SQLite connections:
//   StripTags(text)            the text without markup; NULL gives an empty text;
//   Translate(text)            the text in the user's language (section "SQL"); NULL stays NULL;
//   DurationWorkTime(begin, end)  working seconds from begin to end ("yyyy-mm-dd hh:nn:ss"
//                              texts); a NULL end counts to the present moment, so the function
//                              is not deterministic. The working calendar comes from the settings
//                              on the first call (the calculator is then installed for the whole
//                              process) unless a calculator is installed already.

// Registers the three functions with TSQLiteFuncManager (again: replaces them).
void RegisterFunctions();
