#pragma once
// The details of the creator's error messages in Spanish. The libraries below it word
// their errors in English (the JPEG decoder, the file layer, the system's error texts
// under a locale without translations); the creator speaks Spanish whatever LANG says.
#include <QString>

// The text with every known English phrase put into Spanish; what is not known stays.
QString SpanishDetails(const QString &text);
