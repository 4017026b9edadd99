#include "app/ViewerFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/rtl/Exceptions.h"

namespace app {

const char* const DeepZoomNamespace = "http://schemas.microsoft.com/deepzoom/2009";

namespace {

std::vector<std::string> LoadLines(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
    throw rtl::EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(errno));
  std::string text;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  const bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) throw rtl::EReadError("Stream read error");
  // Lines end at CR LF, LF or CR; a final line break adds no empty line.
  std::vector<std::string> lines;
  size_t p = 0;
  while (p < text.size()) {
    const size_t end = text.find_first_of("\r\n", p);
    if (end == std::string::npos) {
      lines.push_back(text.substr(p));
      break;
    }
    lines.push_back(text.substr(p, end - p));
    p = end + 1;
    if (text[end] == '\r' && p < text.size() && text[p] == '\n') ++p;
  }
  return lines;
}

void SaveLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    throw rtl::EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed)
    throw rtl::EWriteError("Cannot write file \"" + path + "\". " + std::strerror(errno));
}

// "a/b/c/" -> "a/b/"
std::string ParentFolder(const std::string& folder) {
  std::string path = folder;
  while (!path.empty() && path.back() == '/') path.pop_back();
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void ExtractViewerFiles(const std::string& ArchivePath, const std::string& TargetDir) {
  (void)TargetDir;
  // The archive reader of the control library is not part of the program
  // yet: every archive fails as a missing one does.
  throw rtl::EFOpenError("Cannot open file \"" + ArchivePath + "\". No archive reader");
}

rtl::Integer FindMarkerLine(const std::string& Tag, const std::vector<std::string>& Lines) {
  for (size_t i = 0; i < Lines.size(); ++i)
    if (Lines[i].find(Tag) != std::string::npos) return rtl::Integer(i);
  return -1;
}

std::string EscapeJsString(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(Text[i]);
    if (c == '\\' || c == '\'' || c == '"') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&') {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else if (c == 0xE2 && i + 2 < Text.size() && static_cast<unsigned char>(Text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(Text[i + 2]) & 0xFE) == 0xA8) {
      // U+2028 and U+2029 end a line inside older script engines' strings.
      out += static_cast<unsigned char>(Text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string EscapeHtml(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (char c : Text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

void PatchPanoJsHtml(const std::string& OutDir, const std::string& Prefix, rtl::Integer Width,
                     rtl::Integer Height, rtl::Word TileSize) {
  const std::string page = OutDir + "PanoJS.html";
  std::vector<std::string> lines = LoadLines(page);
  if (lines.empty()) return;
  // Prefix's file part is N + "_00000_": drop the "_00000" before the last
  // character, leaving N + "_".
  std::string name = FileNamePart(Prefix);
  if (name.size() >= 7) name.erase(name.size() - 7, 6);
  const std::string n = name.empty() ? name : name.substr(0, name.size() - 1);
  const rtl::Integer viewer = FindMarkerLine("@1@@@", lines);
  if (viewer >= 0)
    lines[size_t(viewer)] = "  createViewer( viewer1, 'viewer1', 'img', '" + EscapeJsString(n) +
                            "_', " + std::to_string(Width) + ", " + std::to_string(Height) +
                            ", " + std::to_string(TileSize) + " );";
  const rtl::Integer heading = FindMarkerLine("@2@@@", lines);
  if (heading >= 0) lines[size_t(heading)] = "  <h1>" + EscapeHtml(n) + "</h1>";
  SaveLines(page, lines);
}

void WriteImageProperties(rtl::Integer Width, rtl::Integer Height, rtl::Int64 NumTiles,
                          rtl::Word TileSize, const std::string& Prefix) {
  SaveLines(Prefix + "ImageProperties.xml",
            {"<IMAGE_PROPERTIES WIDTH=\"" + std::to_string(Width) + "\" HEIGHT=\"" +
             std::to_string(Height) + "\" NUMTILES=\"" + std::to_string(NumTiles) +
             "\" NUMIMAGES=\"1\" VERSION=\"1.8\" TILESIZE=\"" + std::to_string(TileSize) +
             "\" />"});
}

void WriteDeepZoomImageXml(rtl::Integer Width, rtl::Integer Height, const std::string& Prefix) {
  SaveLines(ParentFolder(Prefix) + "img.xml",
            {std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><Image TileSize=\"256\" "
                         "Overlap=\"0\" Format=\"jpg\" ServerFormat=\"Default\" xmlns=\"") +
             DeepZoomNamespace + "\"><Size Width=\"" + std::to_string(Width) + "\" Height=\"" +
             std::to_string(Height) + "\" /></Image>"});
}

void WriteDeepZoomCollectionXml(rtl::Integer Width, rtl::Integer Height, rtl::Word TileSize,
                                const std::string& Prefix) {
  SaveLines(ParentFolder(ParentFolder(Prefix)) + "dzc_output.xml",
            {"<?xml version=\"1.0\" encoding=\"utf-8\"?>",
             "<Collection MaxLevel=\"8\" TileSize=\"" + std::to_string(TileSize) +
                 "\" Format=\"jpg\" NextItemId=\"1\" ServerFormat=\"Default\" xmlns=\"" +
                 DeepZoomNamespace + "\">",
             "  <Items>",
             "    <I Id=\"0\" N=\"0\" Source=\"dzc_output_images/img.xml\">",
             "      <Size Width=\"" + std::to_string(Width) + "\" Height=\"" +
                 std::to_string(Height) + "\" />",
             "      <Viewport Width=\"1\" X=\"-0\" Y=\"-0\" />", "    </I>", "  </Items>",
             "</Collection>"});
}

}  // namespace app
