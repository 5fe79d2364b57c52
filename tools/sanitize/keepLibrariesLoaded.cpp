// Linked into every program of the sanitizer build only. The window libraries unload the GL
// driver and the X library when the display closes, before the leak check runs at exit; the
// check then names the frames of their allocations "<unknown module>", and they cannot be told
// apart from anything else. Here no library is ever unloaded, so the suppressions can name the
// libraries whose memory they excuse (tools/lsan.supp) and nothing of ours is excused with them.
// The programs export this dlclose, so it takes the place of the C library's for every caller.
extern "C" int dlclose(void*) { return 0; }
