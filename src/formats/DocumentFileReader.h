#pragma once

#include "platform/Files.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace pasavel {

// A document file read a piece at a time, so that it is never held whole.
// A file larger than any exchange document is refused as XmlDocument::readFile
// refuses it: on opening, before anything is read, or on reading past the
// limit should the file have grown meanwhile.
class DocumentFileReader {
  public:
    explicit DocumentFileReader(const std::filesystem::path& path);
    // Up to length bytes into buffer: fewer only at the end, none there.
    std::size_t read(char* buffer, std::size_t length);

  private:
    std::string m_description;
    FileReader m_file;
    std::size_t m_read = 0;
};

} // namespace pasavel
