// The language server's byte streams: standard input and output in binary,
// as a source and a sink, so that the framing and the fuzz target can run
// on memory instead. lsp_stream-posix.cc and lsp_stream-win32.cc implement
// the standard streams.
#ifndef SCENCHECK_ALL_LSP_STREAM_H_
#define SCENCHECK_ALL_LSP_STREAM_H_

#include <cstddef>
#include <string>

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to size bytes into buffer: the count, 0 at the end, -1 on an error.
  virtual long Read(char* buffer, std::size_t size) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // All the bytes, or false.
  virtual bool Write(const char* bytes, std::size_t size) = 0;
};

// Standard input and output, set to binary (no line-end turning) and
// written unbuffered.
ByteSource* StandardInput();
ByteSink* StandardOutput();

#endif  // SCENCHECK_ALL_LSP_STREAM_H_
