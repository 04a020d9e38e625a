// A plug-in file without the entry block: the client must refuse it.
extern "C" __attribute__((visibility("default"))) int NotAnEntry()
{
    return 0;
}
