#include "zekovar/crypto/challenge.h"

#include "tests/string_printer.h"
#include "tests/temporary_directory.h"
#include "zekovar/crypto/crypto_utilities.h"
#include "zekovar/crypto/platform_public_key.h"
#include "zekovar/files/file.h"
#include "zekovar/foundation/base64.h"
#include "zekovar/foundation/tstring.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using ZK::Challenge;
using Mode = ZK::Challenge::ChallengeMode;
using Bytes = TString<unsigned char>;

namespace
{
// Made by "openssl genrsa -traditional 768" and "openssl rsautl -sign".
char const MODULUS[] =
    "ed0a8a7cf5c4f58eea472c313c68e724b13b248299ac85e777b60e4e52a2e5259771c3c10db5600b3c3c8a429e18b6f5ff45"
    "e487dc10575f7f797087107da462034fcd7903bfad253b686d7442e04417f717b8b0e7df731c60e4756824ba0773";
char const PUBLIC_KEY[] = "-----BEGIN PUBLIC KEY-----\n"
                          "MHwwDQYJKoZIhvcNAQEBBQADawAwaAJhAO0Kinz1xPWO6kcsMTxo5ySxOySCmayF\n"
                          "53e2Dk5SouUll3HDwQ21YAs8PIpCnhi29f9F5IfcEFdff3lwhxB9pGIDT815A7+t\n"
                          "JTtobXRC4EQX9xe4sOffcxxg5HVoJLoHcwIDAQAB\n"
                          "-----END PUBLIC KEY-----\n";
char const PRIVATE_KEY[] =
    "-----BEGIN RSA PRIVATE KEY-----\n"
    "MIIBywIBAAJhAO0Kinz1xPWO6kcsMTxo5ySxOySCmayF53e2Dk5SouUll3HDwQ21YAs8PIpCnhi29f9F5IfcEFdff3lwhxB9pGID\n"
    "T815A7+tJTtobXRC4EQX9xe4sOffcxxg5HVoJLoHcwIDAQABAmBnJoojXLPsA9gRRrraRfAn+HP7LFYBTHfwkSnijXVTcCtaF0xg\n"
    "UchMu1bA98JikOLfTZ9UWpZviWLjf1xAA+lrXd0r3EujkoaMbOiUNS20ubxqHKRXJJXABBivqHx7+wECMQD88L+0mBElyI7axoCH\n"
    "T0hXxr1DxrZHRW27/u7tLop6yVrCP2oOFtSDca58RJmqeoECMQDv6I8LR4/5Xx7SniSYPf4d3Zi1CijrWO5zvRL6wJ8NnTLMgp4B\n"
    "Va1AJkZyfX7CP/MCMQDwsLsLw6SVmqptfnSxzXzeoexaAU5Utbl9KlL7ec0mmFJ4A1YNQCZLSjMqZzD+q4ECMFQCJpz3iTX0lhGA\n"
    "qSXah3Kj10aF8UBAWveSXOQLsWaOBmzQzE2BV/KftImA4nNY+wIxAO61u3QX0yzXjoT6FStz/WqTTmJImG1DxMIAugQCFhea092V\n"
    "ilwaXO63PwsiFiQomQ==\n"
    "-----END RSA PRIVATE KEY-----\n";
char const CHALLENGE[] = "otp:m=root:p=gateway:s=0815:t=3:r=00112233-4455-6677-8899-aabbccddeeff:pto";
char const SIGNATURE[] =
    "GSKHXeLPp0yX8nk4eOr/WzYjSJMsMF2bRXdhmIEoPYFml4zCw2QIpEs604ILRFrdu3FSkBxXChbelVHTij3HhjkqDShOZTlP9EwA"
    "I63bogOM30TGnkj6+UcVyQaL4AJs";

char const PREFIX_FILE[] = "/tmp/challengePrefix";
char const MODULUS_FILE[] = "/tmp/rsaContextModulus";
char const EXPONENT_FILE[] = "/tmp/rsaContextPublic";
char const PEM_FILE[] = "/tmp/platformPublicKey";

std::string contentOf(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void fill(char const* path, std::string const& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

/// Keeps the fixed files to itself, also if another build is tested at the same time, and leaves none of them.
class ChallengeFiles : public testing::Test
{
protected:
    ChallengeFiles() : m_lock(::open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        ::flock(m_lock, LOCK_EX);
        removeFiles();
        m_modulus.setLength(96);
        CryptoUtilities().parseHex2Char(MODULUS, 192, m_modulus.data(), 96);
        m_exponent.setLength(96);
        std::fill_n(m_exponent.data(), 96, static_cast<unsigned char>(0));
        m_exponent.data()[93] = m_exponent.data()[95] = 1; // 65537
    }

    ~ChallengeFiles() override
    {
        removeFiles();
        ::close(m_lock);
    }

    static void removeFiles()
    {
        for (char const* path : {PREFIX_FILE, MODULUS_FILE, EXPONENT_FILE, PEM_FILE})
            std::filesystem::remove(path);
    }

    XCode setUp() { return Challenge::SETUP("0815", "gateway", "3", m_modulus, m_exponent); }

    bool accepts(String const& password, String const& challenge = CHALLENGE)
    {
        bool valid = true;
        EXPECT_TRUE(Challenge::VERIFY_PASSWORD(password, challenge, valid));
        return valid;
    }

    void expectRefused(char const* text)
    {
        bool valid = true;
        EXPECT_EQ(Challenge::VERIFY_PASSWORD(SIGNATURE, CHALLENGE, valid).toString(), text);
        EXPECT_FALSE(valid);
    }

    int m_lock;
    Bytes m_modulus, m_exponent;
};
}

TEST_F(ChallengeFiles, OnlyTheSignatureOfAChallengeIsItsPassword)
{
    ASSERT_TRUE(setUp());
    EXPECT_TRUE(accepts(SIGNATURE));
    EXPECT_FALSE(accepts(SIGNATURE, "otp"));
    for (int i = 0; i < 128; i += 9)
    {
        String changed = SIGNATURE;
        changed.data()[i] = changed[i] == 'x' ? 'y' : 'x';
        EXPECT_FALSE(accepts(changed)) << i;
    }
    for (String const& wrong :
         {String(), String("no Base64!"), String("AAAA"), String(std::string(100000, 'A').c_str())})
        EXPECT_FALSE(accepts(wrong) || accepts(wrong, String()));

    String challenge, next;
    EXPECT_TRUE(Challenge::GET_CHALLENGE(Mode::ENGINEER, next));
    EXPECT_TRUE(Challenge::GET_CHALLENGE(Mode::ROOT, challenge));
    EXPECT_TRUE(next.startsWith("otp:m=engineer:p=gateway:s=0815:t=3:r=") && next.endsWith(":pto"));
    EXPECT_TRUE(challenge.startsWith("otp:m=root:p=gateway:s=0815:t=3:r=") && challenge.length() == 74);
    EXPECT_NE(challenge.after('r'), next.after('r'));
    EXPECT_EQ(Challenge::GET_CHALLENGE(static_cast<Mode>(2), next), XCODE_FAILURE);
    if (std::system("command -v openssl >/dev/null") != 0)
        return;

    TemporaryDirectory directory;
    fill((directory / "key").c_str(), PRIVATE_KEY);
    fill((directory / "text").c_str(), challenge.c_str());
    String const command = String::stringOfFormat("cd %s && openssl rsautl -sign -inkey key -in text -out signed 2>log",
                                                  directory.path().c_str());
    ASSERT_EQ(std::system(command.c_str()), 0) << contentOf((directory / "log").c_str());
    std::string const made = contentOf((directory / "signed").c_str());
    String password;
    Base64::encode(reinterpret_cast<unsigned char const*>(made.data()), 96, 64, password);
    EXPECT_TRUE(accepts(password, challenge));
    EXPECT_FALSE(accepts(password));
}

TEST_F(ChallengeFiles, WithoutItsFilesALoginFails)
{
    String out = "unset";
    EXPECT_EQ(Challenge::GET_CHALLENGE(Mode::ROOT, out).toString(), "CHALLENGE FILE DOES NOT EXIST");
    EXPECT_EQ(out, "unset");
    expectRefused("ERROR IMPORTING RSA MODULUS");
    ASSERT_TRUE(setUp());
    std::string const key(96, '\x55');
    for (std::string const& bad : {std::string(), std::string(5000, 'x'), std::string(97, 'x')})
    {
        fill(MODULUS_FILE, bad);
        expectRefused(bad.size() == 97 ? "ERROR IMPORTING RSA PUBLIC KEY" : "ERROR IMPORTING RSA MODULUS");
        fill(MODULUS_FILE, key);
        fill(EXPONENT_FILE, bad);
        expectRefused("ERROR IMPORTING RSA PUBLIC KEY");
        fill(EXPONENT_FILE, key);
    }
    for (std::string const& modulus : {std::string(96, '\0'), std::string(95, '\x77') + '\0', std::string(95, '\x77')})
    {
        fill(MODULUS_FILE, modulus);
        fill(EXPONENT_FILE, std::string(modulus.size(), '\0'));
        EXPECT_FALSE(accepts(SIGNATURE));
    }
    removeFiles();
    ASSERT_EQ(::mkfifo(PREFIX_FILE, 0600) | ::mkfifo(MODULUS_FILE, 0600), 0);
    expectRefused("ERROR IMPORTING RSA MODULUS");
    EXPECT_TRUE(Challenge::GET_CHALLENGE(Mode::ROOT, out).isErr()) << "nobody is waited for";
}

TEST_F(ChallengeFiles, FilesThatCannotBeWrittenAreTold)
{
    std::pair<char const*, char const*> const texts[] = {
        {PREFIX_FILE, "Error writing challenge prefix file"},
        {MODULUS_FILE, "Error writing RSA context modulus"},
        {EXPONENT_FILE, "Error writing RSA context public key"},
    };
    for (auto const& [path, text] : texts)
    {
        std::filesystem::create_directory(path);
        EXPECT_EQ(setUp().toString(), text);
        removeFiles();
    }
}

TEST_F(ChallengeFiles, PublicKeyIsWrittenAsPem)
{
    auto const write = [this] { return ZK::PlatformPublicKey::SETUP(m_modulus.data(), m_exponent.data(), 96); };
#ifdef ZEKOVAR_WITH_LIBCRYPTO
    EXPECT_TRUE(write());
    EXPECT_EQ(contentOf(PEM_FILE), PUBLIC_KEY);
    EXPECT_EQ(ZK::PlatformPublicKey::SETUP(nullptr, m_exponent.data(), 96), XCODE_FAILURE);
    EXPECT_EQ(ZK::PlatformPublicKey::SETUP(m_modulus.data(), m_exponent.data(), 0), XCODE_FAILURE);
    EXPECT_EQ(ZK::PlatformPublicKey::SETUP(m_modulus.data(), m_exponent.data(), 0x80000000), XCODE_FAILURE);
    removeFiles();
    std::filesystem::create_directory(PEM_FILE);
    EXPECT_EQ(write().toString(), "CANNOT OPEN PLATFORM PUBLIC KEY");
    removeFiles();
    std::filesystem::create_symlink("/dev/full", PEM_FILE);
#endif
    EXPECT_EQ(write().toString(), "CANNOT CONVERT PLATFORM PUBLIC KEY IN PEM FORMAT");
}
