// Build-time tool: reads the VERSIONINFO statement of the program's resource
// script and writes the version block that the executable carries in its
// version section.
//
//   quorvane_version_block <script.rc> <block.bin>
#include "version/VersionBlock.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " <script.rc> <block.bin>\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot open the script");
        std::stringstream text;
        text << in.rdbuf();
        const std::vector<unsigned char> block = BuildVersionBlock(ParseVersionScript(text.str()));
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
