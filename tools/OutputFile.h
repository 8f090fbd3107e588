// Writes an output file without losing what was there when the write fails.
#ifndef SHORTCODE_OUTPUTFILE_H
#define SHORTCODE_OUTPUTFILE_H

#include <cstdio>
#include <functional>
#include <string>

// Writes the content into the stream it is given; false when it could not.
using ContentWriter = std::function<bool(std::FILE*)>;

// A new or regular file is written to a temporary file in the same folder, synced
// and renamed over the target once complete (a symbolic link keeps pointing at the
// file it names); a device or FIFO is written in place; "-" is standard output.
// Nothing the tool did not create is ever removed. Throws a Failure naming `what`,
// the path and the cause.
void WriteOutputFile(const std::string& path, const std::string& what, const ContentWriter& write);

#endif  // SHORTCODE_OUTPUTFILE_H
