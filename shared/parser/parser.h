// Entry points of the definition-script parser. Each parses a script into a
// CTCPARSE_KEYWORD tree and returns its root (the caller deletes it), or null
// after reporting the error to the log. Single-threaded: one parse at a time.
#pragma once

#include <cstddef>

#include "shared/parser/parse_tree.h"

// Variable callbacks: answer true and fill the value when the program knows
// the variable `name` (written after '%' in the script).
typedef bool (*ParserIntCallback)(int* value, const char* name);
typedef bool (*ParserFloatCallback)(float* value, const char* name);
// `buffer` holds `capacity` bytes (PARSER_STRING_VAR_SIZE); the parser keeps
// at most capacity - 1 characters of what the callback writes.
typedef bool (*ParserStringCallback)(char* buffer, size_t capacity, const char* name);

enum { PARSER_STRING_VAR_SIZE = 256 };

// While true, included files are looked up by their file name alone. Callers
// set it around one parse and clear it afterwards.
extern bool Parser_IncludeByName;

// Parses a file of the virtual file system. Paths over 255 characters and
// unreadable files give "WARNING [CTCParse] cannot open %s\n" on the console
// sink and null.
CTCPARSE_KEYWORD* Parser_GetTreeFromTextFile(const char* path, ParserIntCallback intCallback = nullptr,
                                             ParserFloatCallback floatCallback = nullptr,
                                             ParserStringCallback stringCallback = nullptr);

// As Parser_GetTreeFromTextFile without variables, but a block that the end
// of the text leaves open fails the parse ("closing curly bracket expected"):
// for files a program writes whole, where a missing '}' means a cut file.
CTCPARSE_KEYWORD* Parser_GetTreeFromWholeTextFile(const char* path);

// Parses `length` bytes of `data`; `name` stands in for the file name (its
// directory resolves includes, the name appears in messages; null is "").
CTCPARSE_KEYWORD* Parser_GetTreeFromMemory(const char* data, unsigned length, const char* name,
                                           ParserIntCallback intCallback = nullptr,
                                           ParserFloatCallback floatCallback = nullptr,
                                           ParserStringCallback stringCallback = nullptr);

// Parses the text `definitions` directly followed by the file's contents, as
// one text named after the file; reported line numbers are those of the file
// (its first line is line 1). Null path or definitions give null.
CTCPARSE_KEYWORD* Parser_GetTreeFromTextFileDef(const char* path, const char* definitions,
                                                ParserIntCallback intCallback = nullptr,
                                                ParserFloatCallback floatCallback = nullptr,
                                                ParserStringCallback stringCallback = nullptr);

// The error report that failed the latest parse, as the log gives its first
// lines: "<message>: in file '<name>' in line <n>"; "" when that parse did
// not fail (a file that cannot be read fails no parse).
const char* Parser_GetLastError();
