/*
 * Turns stored backslash paths into host form through one conversion that the joining and the
 * fixed-buffer copy share; a null path counts as empty.
 */
#include "platform/paths.h"

#include <cstring>

std::string hostPath(const char *stored)
{
    std::string path = stored ? stored : "";
    for (char &c : path)
        if (c == '\\')
            c = '/';
    return path;
}

std::string hostPathJoin(const char *dir, const char *name)
{
    std::string path = hostPath(dir);
    // An empty directory gets no '/', so the name stays relative.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + hostPath(name);
}

int hostPathCopy(char *out, size_t outSize, const char *stored)
{
    if (!out || outSize == 0)
        return -1;
    std::string path = hostPath(stored);
    if (path.size() >= outSize) {
        out[0] = '\0';
        return -1;
    }
    memcpy(out, path.c_str(), path.size() + 1);
    return 0;
}
