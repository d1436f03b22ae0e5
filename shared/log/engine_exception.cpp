/*
 * Gives each exception its own heap copy of the message. Both constructors duplicate it with
 * _strdup and turn null into "". Assignment duplicates the new text before freeing the old one,
 * and the destructor frees it. The file pointer is shared, not copied.
 */
#include "shared/log/engine_exception.h"

#include <cstdlib>

#include "platform/crt/crt.h"

CEngineException::CEngineException(const char* message, const char* file_name, int line_number)
    : text(_strdup(message ? message : "")), file(file_name), line(line_number) {}

CEngineException::CEngineException(const CEngineException& other)
    : text(_strdup(other.text ? other.text : "")), file(other.file), line(other.line) {}

CEngineException& CEngineException::operator=(const CEngineException& other) {
  if (this != &other) {
    char* copy = _strdup(other.text ? other.text : "");
    std::free(text);
    text = copy;
    file = other.file;
    line = other.line;
  }
  return *this;
}

CEngineException::~CEngineException() { std::free(text); }
