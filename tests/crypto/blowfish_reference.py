#!/usr/bin/python3
"""Independent reference for the archive cipher, used to cross-check the C++ code.

Written on its own from the description of the format, sharing no code with the C++ side:
it computes the initial tables from the hexadecimal digits of pi itself, deals the S-box words
in either arrangement, runs the key schedule, the block cipher, the cipher stream with its
length field and the progress figures. It is slow and simple on purpose.

Usage:
  blowfish_reference.py selftest
  blowfish_reference.py block ARRANGEMENT KEYHEX BLOCKHEX     -> encrypted block (hex)
  blowfish_reference.py encrypt KEYHEX RAND0 RAND1 IN OUT    -> writes the cipher stream of IN
  blowfish_reference.py decrypt KEYHEX IN OUT                -> prints "fits" or "does-not-fit"
  blowfish_reference.py progress LENGTH                      -> progress values of a stream
  blowfish_reference.py tables                               -> initial tables as C++ text
ARRANGEMENT is "system" or "published"; KEYHEX are the key bytes in hexadecimal.
"""

import math
import sys

MASK = 0xFFFFFFFF


def pi_words(count):
    """The first `count` 32-bit words of the fraction of pi (after the leading 3)."""
    bits = 32 * count + 64
    one = 1 << bits

    def arctan_inv(x):
        # arctan(1/x) * one, by its series.
        total = term = one // x
        x2 = x * x
        k = 1
        while term:
            term //= x2
            if k % 2:
                total -= term // (2 * k + 1)
            else:
                total += term // (2 * k + 1)
            k += 1
        return total

    pi = 4 * (4 * arctan_inv(5) - arctan_inv(239))  # Machin's formula
    fraction = pi - 3 * one
    words = []
    for i in range(count):
        shift = bits - 32 * (i + 1)
        words.append((fraction >> shift) & MASK)
    return words


_WORDS = pi_words(18 + 1024)
P_INIT = _WORDS[:18]
W_INIT = _WORDS[18:]


class Cipher:
    def __init__(self, arrangement):
        assert arrangement in ("system", "published")
        self.arrangement = arrangement
        self.p = list(P_INIT)
        if arrangement == "system":
            # Dealt in turn: S(b, e) = W(4e + b).
            self.s = [[W_INIT[4 * e + b] for e in range(256)] for b in range(4)]
        else:
            self.s = [[W_INIT[256 * b + e] for e in range(256)] for b in range(4)]

    def f(self, x):
        a, b, c, d = (x >> 24) & 255, (x >> 16) & 255, (x >> 8) & 255, x & 255
        return ((((self.s[0][a] + self.s[1][b]) & MASK) ^ self.s[2][c]) + self.s[3][d]) & MASK

    def encrypt_block(self, left, right):
        for i in range(0, 16, 2):
            left ^= self.p[i]
            right ^= self.f(left)
            right ^= self.p[i + 1]
            left ^= self.f(right)
        return right ^ self.p[17], left ^ self.p[16]

    def decrypt_block(self, left, right):
        left, right = right ^ self.p[16], left ^ self.p[17]
        for i in range(14, -1, -2):
            left ^= self.f(right)
            right ^= self.p[i + 1]
            right ^= self.f(left)
            left ^= self.p[i]
        return left, right

    def set_key(self, key):
        n = len(key)
        j = 0
        for i in range(18):
            k = []
            for _ in range(4):
                k.append(key[j])
                j += 1
                if j == n:
                    j = 0
            if self.arrangement == "system":
                w = (k[0] << 24) | ((k[0] | k[1]) << 16) | ((k[0] | k[1] | k[2]) << 8) | (k[0] | k[1] | k[2] | k[3])
            else:
                w = (k[0] << 24) | (k[1] << 16) | (k[2] << 8) | k[3]
            self.p[i] ^= w
        left = right = 0
        for i in range(0, 18, 2):
            left, right = self.encrypt_block(left, right)
            self.p[i], self.p[i + 1] = left, right
        for b in range(4):
            for e in range(0, 256, 2):
                left, right = self.encrypt_block(left, right)
                self.s[b][e], self.s[b][e + 1] = left, right


def progress_values(m):
    """The percentages raised after the blocks of a stream of m bytes (without the final 100)."""
    values = []
    threshold = 0
    for o in range(0, m, 8):
        if o >= threshold:
            percent = math.floor(o / m * 100)
            threshold = round((percent + 1) / 100 * m + 1)  # Python rounds halves to even
            values.append(percent)
    return values


def word(data, k):
    return int.from_bytes(data[k:k + 4], "big")


def encrypt_stream(cipher, data, rand0, rand1):
    n = len(data)
    m = n + 12
    if m % 8:
        m += 8 - m % 8
    plain = bytearray(m)
    plain[0:4] = rand0.to_bytes(4, "little")
    plain[4:8] = rand1.to_bytes(4, "little")
    plain[8:12] = n.to_bytes(4, "little", signed=True)
    plain[12:12 + n] = data
    out = bytearray()
    cl = cr = 0
    for o in range(0, m, 8):
        left, right = cipher.encrypt_block(word(plain, o) ^ cl, word(plain, o + 4) ^ cr)
        out += left.to_bytes(4, "big") + right.to_bytes(4, "big")
        cl, cr = left, right
    return bytes(out)


def decrypt_stream(cipher, stream):
    """(data, True) when the stored length fits, else (all decrypted bytes, False)."""
    m = len(stream)
    out = bytearray()
    cl = cr = 0
    for o in range(0, m - m % 8, 8):
        left, right = cipher.decrypt_block(word(stream, o), word(stream, o + 4))
        out += (left ^ cl).to_bytes(4, "big") + (right ^ cr).to_bytes(4, "big")
        cl, cr = word(stream, o), word(stream, o + 4)
    n = int.from_bytes(out[8:12], "little", signed=True)
    if n >= 0 and 12 <= m - n <= 19:
        return bytes(out[12:12 + n]), True
    return bytes(out), False


# Published test values (key, plaintext, ciphertext), all in hexadecimal.
PUBLISHED_VECTORS = [
    ("0000000000000000", "0000000000000000", "4EF997456198DD78"),
    ("FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"),
    ("3000000000000000", "1000000000000001", "7D856F9A613063F2"),
    ("1111111111111111", "1111111111111111", "2466DD878B963C9D"),
    ("0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"),
    ("FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"),
]


def block_hex(arrangement, key_hex, block):
    cipher = Cipher(arrangement)
    cipher.set_key(bytes.fromhex(key_hex))
    left, right = cipher.encrypt_block(int(block[:8], 16), int(block[8:], 16))
    back = cipher.decrypt_block(left, right)
    assert back == (int(block[:8], 16), int(block[8:], 16))
    return "%08X%08X" % (left, right)


def selftest():
    assert P_INIT[0] == 0x243F6A88 and P_INIT[1] == 0x85A308D3 and P_INIT[17] == 0x8979FB1B
    assert W_INIT[0] == 0xD1310BA6 and W_INIT[1] == 0x98DFB5AC and W_INIT[1023] == 0x3AC372E6
    system = Cipher("system")
    assert system.s[0][:2] == [0xD1310BA6, 0xB8E1AFED]
    assert system.s[1][:2] == [0x98DFB5AC, 0x6A267E96]
    assert system.s[2][:2] == [0x2FFD72DB, 0xBA7C9045]
    assert system.s[3][:2] == [0xD01ADFB7, 0xF12C7F99]
    assert [system.s[b][255] for b in range(4)] == [0xB74E6132, 0xCE77E25B, 0x578FDFE3, 0x3AC372E6]
    for key, plain, expected in PUBLISHED_VECTORS:
        got = block_hex("published", key, plain)
        assert got == expected, (key, plain, got, expected)
    assert progress_values(16) == [0, 50]
    assert progress_values(24) == [0, 33, 66]
    assert progress_values(856) == list(range(100))
    print("selftest passed")


def main(argv):
    command = argv[1] if len(argv) > 1 else "selftest"
    if command == "selftest":
        selftest()
    elif command == "block":
        print(block_hex(argv[2], argv[3], argv[4]))
    elif command == "encrypt":
        cipher = Cipher("system")
        cipher.set_key(bytes.fromhex(argv[2]))
        with open(argv[5], "rb") as f:
            data = f.read()
        with open(argv[6], "wb") as f:
            f.write(encrypt_stream(cipher, data, int(argv[3]), int(argv[4])))
    elif command == "decrypt":
        cipher = Cipher("system")
        cipher.set_key(bytes.fromhex(argv[2]))
        with open(argv[3], "rb") as f:
            stream = f.read()
        data, fits = decrypt_stream(cipher, stream)
        with open(argv[4], "wb") as f:
            f.write(data)
        print("fits" if fits else "does-not-fit")
    elif command == "progress":
        print(" ".join(str(v) for v in progress_values(int(argv[2]))))
    elif command == "tables":
        for name, words in (("kInitialP", P_INIT), ("kInitialSWords", W_INIT)):
            print("const std::uint32_t %s[%d] = {" % (name, len(words)))
            for i in range(0, len(words), 6):
                print("    " + ", ".join("0x%08X" % w for w in words[i:i + 6]) + ",")
            print("};")
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
