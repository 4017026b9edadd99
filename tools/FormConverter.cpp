// form_converter <input.form> <output>: converts a form description from the
// text form to the binary object stream the program embeds (see
// platform/rtl/ObjectText.h). Run by the build over every library's
// resources/*.form files; errors name the file and line.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ObjectText.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <input.form> <output>\n", argv[0]);
    return 2;
  }
  const std::string input = argv[1];
  const std::string output = argv[2];
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", input.c_str());
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string binary;
  try {
    binary = rtl::ObjectTextToBinary(text);
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s: %s\n", input.c_str(), e.Message.c_str());
    return 1;
  }
  // Written beside the target and renamed, so a failed run leaves no
  // half-written output for the next build to take as current.
  const std::string temp = output + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(binary.data(), std::streamsize(binary.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "%s: cannot be written\n", temp.c_str());
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, output, ec);
  if (ec) {
    std::fprintf(stderr, "%s: %s\n", output.c_str(), ec.message().c_str());
    return 1;
  }
  return 0;
}
