/*
 * Derives key bytes from a hash and runs Blowfish over messages of any length without padding.
 * Init sets the key and the starting chaining value, Encode or Decode moves that value forward,
 * and CalcMAC encrypts where it ended. The chaining value lives in the object, so a second message
 * needs a new Init first.
 */
#include "DecCipher.h"

#include "BotanCipher.h"
#include "platform/Exception.h"

namespace {

void appendBigEndian(QByteArray &out, quint32 value)
{
    out.append(char(value >> 24));
    out.append(char(value >> 16));
    out.append(char(value >> 8));
    out.append(char(value));
}

const uint8_t *bytes(const QByteArray &b)
{
    return reinterpret_cast<const uint8_t *>(b.constData());
}

uint8_t *bytes(QByteArray &b)
{
    return reinterpret_cast<uint8_t *>(b.data());
}

} // namespace

// Each round yields one byte, so a 56-byte key takes 56 hash calls.
QByteArray DecKdfx(const THashFunction &hash, const QByteArray &data, const QByteArray &seed,
                   int maskSize, quint32 index)
{
    QByteArray result(maskSize, char(0));
    for (int i = 0; i < maskSize; ++i) {
        QByteArray input;
        appendBigEndian(input, quint32(i));
        // Only the bytes already finished go in: none in round 0, three in round 3. The rounds
        // therefore depend on each other and must run in order.
        input.append(result.constData(), i);
        appendBigEndian(input, index);
        appendBigEndian(input, quint32(seed.size()));
        input.append(seed);
        appendBigEndian(input, quint32(data.size()));
        input.append(data);
        uint8_t folded = 0;
        for (char c : hash(input))
            folded ^= uint8_t(c);
        result[i] = char(folded);
    }
    return result;
}

TDecBlowfishCbcx::TDecBlowfishCbcx() : m_cipher(std::make_unique<TBotanBlockCipher>("Blowfish")) {}

TDecBlowfishCbcx::~TDecBlowfishCbcx() = default;

QByteArray TDecBlowfishCbcx::encryptBlock(const QByteArray &block) const
{
    QByteArray out(BlockSize, char(0));
    m_cipher->Encrypt(bytes(block), bytes(out));
    return out;
}

void TDecBlowfishCbcx::Init(const QByteArray &key, unsigned char filler)
{
    if (key.isEmpty() || key.size() > KeySize)
        throw Exception(QStringLiteral("Invalid key length."));
    m_cipher->SetKey(bytes(key), size_t(key.size()));
    // Needs the key set just above, since the starting value is itself a cipher result.
    m_feedback = encryptBlock(QByteArray(BlockSize, char(filler)));
}

QByteArray TDecBlowfishCbcx::Encode(const QByteArray &plain)
{
    QByteArray out(plain.size(), char(0));
    qsizetype i = 0;
    for (; i + BlockSize <= plain.size(); i += BlockSize) {
        QByteArray block = plain.mid(i, BlockSize);
        for (int k = 0; k < BlockSize; ++k)
            block[k] = char(block[k] ^ m_feedback[k]);
        m_feedback = encryptBlock(block);
        out.replace(i, BlockSize, m_feedback);
    }
    // With 11 bytes, 0 to 7 go through the block loop and 8 to 10 come here. Each is XORed with
    // the first byte of the encrypted feedback, which then drops its oldest byte and takes in the
    // new ciphertext byte.
    for (; i < plain.size(); ++i) {
        const QByteArray stream = encryptBlock(m_feedback);
        const char c = char(plain[i] ^ stream[0]);
        m_feedback = m_feedback.mid(1) + c;
        out[i] = c;
    }
    return out;
}

QByteArray TDecBlowfishCbcx::Decode(const QByteArray &cipher)
{
    QByteArray out(cipher.size(), char(0));
    qsizetype i = 0;
    for (; i + BlockSize <= cipher.size(); i += BlockSize) {
        const QByteArray block = cipher.mid(i, BlockSize);
        QByteArray plain(BlockSize, char(0));
        m_cipher->Decrypt(bytes(block), bytes(plain));
        for (int k = 0; k < BlockSize; ++k)
            out[i + k] = char(plain[k] ^ m_feedback[k]);
        // The ciphertext block, not the plaintext, chains into the next one, matching what Encode
        // keeps.
        m_feedback = block;
    }
    for (; i < cipher.size(); ++i) {
        // The tail uses the encrypting direction here too, because both sides must produce the
        // same stream byte. Feeding back the ciphertext byte keeps the feedback equal to Encode's,
        // which the check value relies on.
        const QByteArray stream = encryptBlock(m_feedback);
        const char c = cipher[i];
        m_feedback = m_feedback.mid(1) + c;
        out[i] = char(c ^ stream[0]);
    }
    return out;
}

QByteArray TDecBlowfishCbcx::CalcMAC() const
{
    return encryptBlock(m_feedback);
}
