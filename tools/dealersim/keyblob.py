"""RSA public keys in the Microsoft CryptoAPI key BLOB form and in PEM."""

import struct

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import rsa

PUBLICKEYBLOB = 0x06
PRIVATEKEYBLOB = 0x07
CUR_BLOB_VERSION = 0x02
RSA_ALGORITHMS = (0x0000A400, 0x00002400)  # CALG_RSA_KEYX, CALG_RSA_SIGN
HEADER = struct.Struct("<BBHI4sII")  # BLOBHEADER + RSAPUBKEY


class KeyBlobError(ValueError):
    pass


def _read_header(data):
    if len(data) < HEADER.size:
        raise KeyBlobError("key blob too short")
    kind, version, _reserved, algorithm, magic, bits, exponent = HEADER.unpack_from(data)
    if version != CUR_BLOB_VERSION or algorithm not in RSA_ALGORITHMS:
        raise KeyBlobError("not an RSA key blob")
    if bits == 0 or bits % 8 or exponent == 0:
        raise KeyBlobError("bad key size or exponent")
    return kind, magic, bits, exponent


def public_key_from_blob(data, exact_bits=None):
    """Reads a PUBLICKEYBLOB (or the public half of a PRIVATEKEYBLOB)."""
    kind, magic, bits, exponent = _read_header(data)
    if exact_bits is not None and bits != exact_bits:
        raise KeyBlobError("key is %d bits, %d expected" % (bits, exact_bits))
    size = bits // 8
    if kind == PUBLICKEYBLOB and magic == b"RSA1":
        if len(data) != HEADER.size + size:
            raise KeyBlobError("public key blob has %d bytes" % len(data))
    elif kind == PRIVATEKEYBLOB and magic == b"RSA2":
        if len(data) < HEADER.size + size:
            raise KeyBlobError("private key blob too short")
    else:
        raise KeyBlobError("unexpected blob type")
    modulus = int.from_bytes(data[HEADER.size : HEADER.size + size], "little")
    if modulus.bit_length() != bits:
        raise KeyBlobError("modulus does not fill the key size")
    return rsa.RSAPublicNumbers(exponent, modulus).public_key()


def public_key_from_bytes(data):
    """Reads a public key given as a key BLOB or as PEM text."""
    if data.lstrip().startswith(b"-----BEGIN"):
        try:
            key = serialization.load_pem_public_key(data)
        except ValueError as error:
            raise KeyBlobError(str(error))
        if not isinstance(key, rsa.RSAPublicKey):
            raise KeyBlobError("not an RSA key")
        return key
    return public_key_from_blob(data)


def public_key_to_blob(key):
    numbers = key.public_numbers()
    size = key.key_size // 8
    header = HEADER.pack(
        PUBLICKEYBLOB, CUR_BLOB_VERSION, 0, RSA_ALGORITHMS[0], b"RSA1", key.key_size, numbers.e
    )
    return header + numbers.n.to_bytes(size, "little")
