// Places the program's version block, made at build time from
// resources/version.rc, in a section of its own in the executable file,
// where the version reader (version/FileVersion.h) finds it by name.
#ifndef QUORVANE_VERSION_BLOCK_FILE
#error "the build names the version block file"
#endif

__asm__(".pushsection .quorvane_version,\"a\",@progbits\n"
        ".balign 4\n"
        ".incbin \"" QUORVANE_VERSION_BLOCK_FILE "\"\n"
        ".popsection\n");
