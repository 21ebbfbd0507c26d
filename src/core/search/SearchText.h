#pragma once

#include <QString>

// Text as the search index holds it and as queries are read: letters without their accents ("Müller" and
// "Muller" are one word), the letters that decompose into no base letter spelt out (ß → ss, ø → o, æ → ae,
// ł → l). Case is kept: the index folds it itself, and a query's OR, AND and NOT stay operators.
QString FoldAccents(const QString &text);
