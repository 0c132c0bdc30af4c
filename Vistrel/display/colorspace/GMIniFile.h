// LumiraSDK::CIniFile: the display SDK's ini-file accessor, and CGMIniFile,
// its implementation over the private-profile functions, one per file access
// of a gm colour file. A CGMIniFile reads its file once, at its first read,
// and answers every later read from that parse until it writes: a load asks
// thousands of keys of one file, and reading the file for each made the load
// of a large file take as long as the square of its size.
#pragma once

#include "Platform/files/IniFile.h"

#include <array>
#include <list>
#include <optional>
#include <string>

namespace LumiraSDK {

class CIniFile {
public:
    static constexpr std::size_t kReadBuffer = 255;
    static constexpr std::size_t kSectionBuffer = 20480;
    static constexpr std::size_t kSectionNamesBuffer = 4096;

    explicit CIniFile(std::string path) : path_(std::move(path)) {}
    virtual bool FileExists() = 0;
    virtual ~CIniFile() = default;
    virtual unsigned GetInt(const std::string& section, const std::string& key, int defaultValue) = 0;
    virtual float GetFloat(const std::string& section, const std::string& key, float defaultValue) = 0;
    virtual bool GetBool(const std::string& section, const std::string& key, bool defaultValue) = 0;
    virtual std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue) = 0;
    virtual void GetSectionNames(std::list<std::string>& out) = 0;
    // The name of every line of the section (after its last "="), lines holding "#" left out.
    virtual void GetSectionValues(const std::string& section, std::list<std::string>& out) = 0;
    virtual bool SetInt(const std::string& section, const std::string& key, int value) = 0;
    virtual bool SetFloat(const std::string& section, const std::string& key, float value) = 0;
    virtual bool SetBool(const std::string& section, const std::string& key, bool value) = 0;
    virtual bool SetString(const std::string& section, const std::string& key, const std::string& value) = 0;
    virtual bool WriteSection(const std::string& section, const std::list<std::string>& lines) = 0;
    // Reads with `text` as default into the object's buffer; `text` becomes the value.
    virtual const char* GetStringBuffered(const std::string& section, const std::string& key, std::string& text) = 0;
    virtual bool PrepareFile() { return true; }

    const std::string& Path() const { return path_; }

protected:
    std::string path_;
    std::array<char, kReadBuffer> buffer_{};
};

class CGMIniFile final : public CIniFile {
public:
    using CIniFile::CIniFile;

    bool FileExists() override;
    unsigned GetInt(const std::string& section, const std::string& key, int defaultValue) override;
    float GetFloat(const std::string& section, const std::string& key, float defaultValue) override;
    bool GetBool(const std::string& section, const std::string& key, bool defaultValue) override;
    std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue) override;
    void GetSectionNames(std::list<std::string>& out) override;
    void GetSectionValues(const std::string& section, std::list<std::string>& out) override;
    bool SetInt(const std::string& section, const std::string& key, int value) override;
    bool SetFloat(const std::string& section, const std::string& key, float value) override;
    bool SetBool(const std::string& section, const std::string& key, bool value) override;
    bool SetString(const std::string& section, const std::string& key, const std::string& value) override;
    bool WriteSection(const std::string& section, const std::list<std::string>& lines) override;
    const char* GetStringBuffered(const std::string& section, const std::string& key, std::string& text) override;

private:
    // The file as first read; dropped by every write so later reads see it.
    const Platform::IniDocument& Document();
    bool Written(bool written);

    std::optional<Platform::IniDocument> document_;
};

} // namespace LumiraSDK
