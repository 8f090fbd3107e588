#include "SvgImage.h"

#include <string>

namespace {

// The dark modules in module units, each run of dark modules in a row as one
// rectangle ("M x y h n v 1 h -n z").
std::string DarkModulesPath(const QrSymbol& symbol, int margin) {
    std::string path;
    for (int y = 0; y < symbol.width; ++y) {
        for (int x = 0; x < symbol.width;) {
            if (!symbol.IsDark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (symbol.IsDark(x, y)) ++x;
            const std::string run = std::to_string(x - start);
            path.append("M")
                .append(std::to_string(start + margin))
                .append(" ")
                .append(std::to_string(y + margin));
            path.append("h").append(run).append("v1h-").append(run).append("z");
        }
    }
    return path;
}

}  // namespace

bool WriteQrSvg(std::FILE* file, const QrSymbol& symbol, const ImageLayout& layout) {
    const std::string modules = std::to_string(layout.ModulesPerSide(symbol));
    const std::string units = std::to_string(layout.UnitsPerSide(symbol));
    const std::string image =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
        units + "\" height=\"" + units + "\" viewBox=\"0 0 " + modules + " " + modules +
        "\" shape-rendering=\"crispEdges\">\n<rect width=\"" + modules + "\" height=\"" + modules +
        "\" fill=\"#ffffff\"/>\n<path fill=\"#000000\" d=\"" + DarkModulesPath(symbol, layout.margin) +
        "\"/>\n</svg>\n";
    return std::fwrite(image.data(), 1, image.size(), file) == image.size();
}
