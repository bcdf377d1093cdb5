#include "varnel/Stream.h"

namespace varnel_api
{

FileStream::~FileStream() { Close(); }

bool FileStream::Open(const String& name, int mode)
{
    Close();
    const char* how = (mode & ModeWrite) ? ((mode & ModeRead) ? "w+b" : "wb") : "rb";
    if (!(mode & (ModeRead | ModeWrite)))
        return false;
    m_file = std::fopen(name.ToUTF8().c_str(), how);
    if (!m_file)
        return false;
    m_mode = mode;
    m_name = name;
    return true;
}

void FileStream::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_mode = ModeNone;
}

std::size_t FileStream::Read(void* buffer, std::size_t size, std::size_t count, int)
{
    if (!m_file || !(m_mode & ModeRead) || size == 0)
        return 0;
    return std::fread(buffer, 1, size * count, m_file);
}

std::size_t FileStream::Write(const void* buffer, std::size_t size, std::size_t count, int)
{
    if (!m_file || !(m_mode & ModeWrite) || size == 0)
        return 0;
    return std::fwrite(buffer, 1, size * count, m_file);
}

bool FileStream::Peek(char& byte)
{
    if (!m_file || !(m_mode & ModeRead))
        return false;
    int c = std::fgetc(m_file);
    if (c == EOF)
        return false;
    std::ungetc(c, m_file);
    byte = static_cast<char>(c);
    return true;
}

} // namespace varnel_api
