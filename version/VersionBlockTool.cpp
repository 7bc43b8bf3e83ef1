// Build-time tool: reads the VERSIONINFO statement of the program's resource
// script and writes the version block that the executable carries in its
// version section.
//
//   quorvane_version_block <script.rc> <block.bin> [FILEFLAGS]
//
// FILEFLAGS, where given, replaces the script's: the build says whether it
// is a debug build, which the script alone cannot know.
#include "version/VersionBlock.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <cstdint>
#include <stdexcept>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: " << argv[0] << " <script.rc> <block.bin> [FILEFLAGS]\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot open the script");
        std::stringstream text;
        text << in.rdbuf();
        TVersionResource resource = ParseVersionScript(text.str());
        if (argc == 4) {
            std::size_t used = 0;
            const unsigned long flags = std::stoul(argv[3], &used, 0);
            if (used != std::string(argv[3]).size() || flags > 0xFFFFFFFFul)
                throw std::runtime_error(std::string("not a FILEFLAGS number: ") + argv[3]);
            resource.Fixed.FileFlags = static_cast<std::uint32_t>(flags);
        }
        const std::vector<unsigned char> block = BuildVersionBlock(resource);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
        out.close();
        if (!out)
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
