// Small helpers of the node record.
#include "engine/MyStructs.h"

std::string Fi::Path() const {
  std::string path;
  path.reserve(Dir.size() + Name.size());
  path.append(Dir.view());
  path.append(Name.view());
  return path;
}

std::string_view ExtensionOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

QString DisplayText(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
