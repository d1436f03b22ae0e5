// Exception thrown for fatal errors in data files and engine operations.
// Thrown by value, caught by reference.
#pragma once

class CEngineException {
 public:
  // Copies `message` (null gives ""); keeps `file` (static text) and `line`.
  CEngineException(const char* message, const char* file, int line);
  CEngineException(const CEngineException& other);
  CEngineException& operator=(const CEngineException& other);
  virtual ~CEngineException();

  char* text;        // owned heap copy of the message
  const char* file;  // source file that raised it, not owned
  int line;
};
