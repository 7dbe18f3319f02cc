#include "zekovar/net/uri.h"

#include "tests/string_printer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace
{
/// "protocol|host|port|path", or with the error behind it.
String split(String const& uri)
{
    String protocol("old"), host("old"), path("old"), error("old");
    unsigned int port = 77;
    bool const valid = UriUtil::splitUri(uri, protocol, host, port, path, error).isSuccess();
    EXPECT_EQ(valid, error.isEmpty());
    String text = listed(protocol, host, port, path);
    return error.isEmpty() ? text : text.concat("|").concat(error);
}

String decoded(String const& text)
{
    String out("old");
    return UriUtil::urlDecode(out, text) ? out : out.concat("!");
}
}

TEST(UriUtil, SplitsWithAndWithoutAHost)
{
    std::istringstream table("http://[fe80::1]:8080/a/b http|fe80::1|8080|a/b http://host http|host|0| "
                             "ftp://me:secret@host:65535//a@b:1 ftp|me:secret@host|65535|/a@b:1 x://h:0x50 x|h|80| "
                             "x://[[::1]][/a x|::1|0|a x://a@b@c/d x|a@b@c|0|d x://a@[::1]:5/d x|a@::1|5|d "
                             "file:/x file||0|/x file: file||0| http:// http||0| x://[]/a x||0|/a x://:5/a x||5|/a");
    for (std::string uri, expected; table >> uri >> expected;)
        EXPECT_EQ(split(uri.c_str()), expected.c_str()) << uri;
    EXPECT_EQ(split(String("x\0://h", 6, 0, 6)), String("x\0|h|0|", 7, 0, 7)) << "a zero is a character like others";
}

TEST(UriUtil, RefusesWithAReason)
{
    for (char const* uri : {"", "host", "/a:b", "[::1]:80", "a[:b"})
        EXPECT_EQ(split(uri), "||0||No Protocol specified in URI") << uri;
    EXPECT_EQ(split("://host"), "||0||URI is invalid as it starts with ':'");
    EXPECT_EQ(split("file:///x"), "file||0||Empty NetPath in URI");
    for (char const* port : {"", "0", "65536", "x", "-1", "4294967376", "-4294967295", "18446744073709551617"})
        EXPECT_EQ(split(String("x://h:").concat(port).concat("/a")), "x||0||Port number in URI is invalid") << port;
    EXPECT_EQ(split("x://host/"), "x|host|0||Empty FilePath in URI");
    EXPECT_EQ(split("mailto:me@host"), "mailto||0||Invalid URI");
}

TEST(UriUtil, CutsThePathAtItsLastSlash)
{
    std::istringstream table("x://h/a/b/c a/b|c x://h/c |c file:/c |c x://h/a/ a| x: |");
    for (std::string uri, expected; table >> uri >> expected;)
    {
        String text(uri.c_str()), protocol, host, directory, error;
        unsigned int port = 0;
        EXPECT_TRUE(UriUtil::splitUri(text, protocol, host, port, directory, text, error)) << uri;
        EXPECT_EQ(listed(directory, text), expected.c_str()) << uri;
    }
}

TEST(UriUtil, Builds)
{
    EXPECT_EQ(UriUtil::buildUri("http", "fe80::1", 80, "x"), "http://[fe80::1]:80/x");
    EXPECT_EQ(UriUtil::buildUri("http", "me@fe80::1", 0, "/x"), "http://me@[fe80::1]/x");
    EXPECT_EQ(UriUtil::buildUri("http", "u@1.2.3.4", 80, ""), "http://u@1.2.3.4:80");
    EXPECT_EQ(UriUtil::buildUri("", "", 80, "x"), ":x");
    EXPECT_EQ(UriUtil::buildUri("ftp", "h", 0, "a/b", "c"), "ftp://h/a/b/c");
    EXPECT_EQ(UriUtil::buildUri("file", "", 0, "", "c"), "file:c");
}

TEST(UriUtil, EncodesEveryByte)
{
    String const lettersAndDigits("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    for (unsigned int byte = 0; byte < 256; byte++)
    {
        char const character = static_cast<char>(byte);
        String const text(&character, 1, 0, 1);
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", byte);
        auto const kept = [&](char const* others)
        { return lettersAndDigits.indexOf(character) >= 0 || String(others).indexOf(character) >= 0; };
        EXPECT_EQ(UriUtil::urlEncodeRfc3986(text), kept("-._~") ? text : String(escape));
        EXPECT_EQ(UriUtil::urlEncodeHtml5(text), kept("-._*") ? text : String(byte == ' ' ? "+" : escape));
    }
    EXPECT_EQ(UriUtil::urlEncodeRfc3986("a b/c"), "a%20b%2Fc");
}

TEST(UriUtil, DecodedBytesComeBackForEachCharacter)
{
    EXPECT_EQ(listed(decoded("%41"), decoded("abc"), decoded("x%41b"), decoded("+a%7Eb+"), decoded("%ff").length()),
              "AAA||AAAA|  ~~~~ |3");
    for (char const* text : {"%", "%4", "%4g", "% 4", "%+4", "%0x", "%00", "%-1"})
        EXPECT_EQ(decoded(text), "!") << text;
    EXPECT_EQ(decoded("%41%"), "AAA!") << "what came before the fault stays";
    String text("%42");
    EXPECT_TRUE(UriUtil::urlDecode(text, text) && text == "BBB");
}
