#include "engine/storage/VxFileStream.h"

VxFileStream::VxFileStream(VxOsHandle handle_, const char* path) : handle(handle_), name(path)
{
}

VxFileStream::~VxFileStream()
{
    vxCloseHandle(handle);
}

uint32_t VxFileStream::read(void* buffer, uint32_t length)
{
    uint32_t count = 0;
    return vxReadFile(handle, buffer, length, count) ? count : 0;
}

bool VxFileStream::seek(uint32_t position)
{
    return vxSeekFile(handle, position);
}

uint32_t VxFileStream::skip(uint32_t count)
{
    const uint32_t size = getSize();
    const uint32_t position = getPosition();
    const uint32_t left = position < size ? size - position : 0;
    if (count > left) {
        count = left;
    }
    return seek(position + count) ? count : 0;
}

bool VxFileStream::isEnd()
{
    return getPosition() >= getSize();
}

uint32_t VxFileStream::getSize()
{
    uint32_t size = 0;
    vxGetFileSize(handle, size);
    return size;
}

uint32_t VxFileStream::getPosition()
{
    uint32_t position = 0;
    vxGetFilePosition(handle, position);
    return position;
}

uint32_t VxFileStream::write(const void* buffer, uint32_t length)
{
    uint32_t count = 0;
    return vxWriteFile(handle, buffer, length, count) ? count : 0;
}

bool VxFileStream::truncate()
{
    return vxTruncateFile(handle);
}

bool VxFileStream::replaceContents(const void* data, uint32_t size)
{
    return name.getData() && vxReplaceFile(handle, name.getData(), data, size);
}
