/* DIvOvivaZezo: the C interface.
 *
 * Plain C, callable from any compiler and language: only C types cross it, every
 * name is prefixed dvz_ / DVZ_, no function lets an exception out, and every text
 * the library returns is released by the library itself (dvz_free,
 * dvz_request_free), so a client may use another C runtime than the library's.
 *
 * Texts are NUL-terminated byte strings, passed and returned as they are (no
 * character set conversion). Every function may be called from any thread.
 *
 * The builders keep no state of their own, but they use the process's C
 * generator: each address that a builder makes (dvz_bitanswer_address,
 * dvz_fno_address, and QRCodeHelper's members) draws its four seed letters by
 * calling srand() with the calendar time in seconds and then rand() eight
 * times. A client that draws from rand() itself sees its sequence restarted
 * after every address; a builder that refuses its values calls neither. Two
 * addresses made within the same second, with no other draws between, have the
 * same seed. */
#ifndef DIVOVIVAZEZO_H
#define DIVOVIVAZEZO_H

#include <stddef.h>

/* The library's one export macro (QRCodeHelper.h takes it from here).
 * DIVOVIVAZEZO_BUILDING is set while the shared library itself is compiled;
 * DIVOVIVAZEZO_STATIC by code that links the library's static build. */
#ifndef DIVOVIVAZEZO_API
#if defined(DIVOVIVAZEZO_STATIC)
#define DIVOVIVAZEZO_API
#elif defined(_WIN32)
#if defined(DIVOVIVAZEZO_BUILDING)
#define DIVOVIVAZEZO_API __declspec(dllexport)
#else
#define DIVOVIVAZEZO_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define DIVOVIVAZEZO_API __attribute__((visibility("default")))
#else
#define DIVOVIVAZEZO_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef enum dvz_status {
    DVZ_OK = 0,
    DVZ_E_ARGUMENT = 1,      /* a null pointer, or a kind other than DVZ_ACTIVATION / DVZ_RETURN */
    DVZ_E_EMPTY = 2,         /* a value that must not be empty is empty */
    DVZ_E_NO_MEMORY = 3,     /* memory ran out, or a payload is longer than an envelope carries */
    DVZ_E_NOT_REQUEST = 4,   /* no request data: no request= value, seed not 4 letters, a character
                                outside base64url, a body that is not whole cipher blocks, sealed
                                data that is not canonical base64url or too short */
    DVZ_E_DOES_NOT_OPEN = 5, /* the body does not decipher to a valid PKCS#7 padding; a sealed
                                request whose tag does not verify */
    DVZ_E_LAYOUT = 6,        /* the payload is neither back end's layout */
    DVZ_E_IDENTIFY_CODE = 7, /* the identifyCode does not fit the request text */
    DVZ_E_PATH = 8,          /* an address whose path is not one of the four, or names the other back end;
                                sealed request data without its path */
    DVZ_E_AMBIGUOUS = 9,     /* FNO values that the layout cannot tell apart */
    DVZ_E_NO_KEY_RING = 10,  /* a sealed request, opened without a key ring */
    DVZ_E_UNKNOWN_KEY = 11,  /* a sealed request for a key that is not in the key ring */
    DVZ_E_KEY = 12,          /* a key text that is no key: not 43 base64url characters of 32 bytes,
                                or a public key that nothing can be sealed for */
    DVZ_E_DUPLICATE_KEY = 13, /* two keys of one key id for one key ring */
    DVZ_E_RANDOM = 14        /* the operating system's random source gave nothing */
} dvz_status;

enum { DVZ_ACTIVATION = 0, DVZ_RETURN = 1 }; /* kind */
enum { DVZ_BITANSWER = 1, DVZ_FNO = 2 };     /* back end */

typedef enum dvz_field {
    DVZ_FIELD_REQUEST_TEXT,
    DVZ_FIELD_REQUEST_CODE,
    DVZ_FIELD_LICENSE_CODE,
    DVZ_FIELD_MACHINE_ID,
    DVZ_FIELD_PRODUCT_NAME,
    DVZ_FIELD_IDENTIFY_CODE
} dvz_field;

/* An opened request: released with dvz_request_free. */
typedef struct dvz_request dvz_request;

/* The request address for a Bitanswer request text. On success *address holds it
 * (release it with dvz_free); on any error *address is set to NULL. */
DIVOVIVAZEZO_API dvz_status dvz_bitanswer_address(const char* request_text, int kind, char** address);

/* The request address for an FNO request; the licence code may be empty only for a
 * return. On any error *address is set to NULL. */
DIVOVIVAZEZO_API dvz_status dvz_fno_address(const char* request_code, const char* license_code,
                                            const char* machine_id, const char* product_name, int kind,
                                            char** address);

/* Opens a request address (any of the four paths, with the query value request
 * exactly once) or bare request data (seed and body), and checks it strictly: the
 * padding, the payload layout, the identifyCode, the path against the layout. On
 * success *request holds the opened request; on any error it is set to NULL.
 * A sealed request is DVZ_E_NO_KEY_RING here: dvz_open_with_keys opens it.
 * Writes nothing to any stream. */
DIVOVIVAZEZO_API dvz_status dvz_open(const char* address_or_request_data, dvz_request** request);

/* DVZ_BITANSWER or DVZ_FNO; 0 for NULL. */
DIVOVIVAZEZO_API int dvz_request_backend(const dvz_request* r);
/* DVZ_ACTIVATION or DVZ_RETURN as the path names it; -1 for bare request data
 * without a path, and for NULL. */
DIVOVIVAZEZO_API int dvz_request_kind(const dvz_request* r);
/* The seed's four letters (NULL for a sealed request, which has none), and the
 * payload as the envelope carried it; NULL for NULL. These texts and the fields
 * stay valid until dvz_request_free(r). */
DIVOVIVAZEZO_API const char* dvz_request_seed(const dvz_request* r);
DIVOVIVAZEZO_API const char* dvz_request_payload(const dvz_request* r);
/* NULL when the field is not in this request's layout, and for a value that is
 * no dvz_field. */
DIVOVIVAZEZO_API const char* dvz_request_field(const dvz_request* r, dvz_field f);
DIVOVIVAZEZO_API void dvz_request_free(dvz_request* r); /* NULL is fine */

/* Releases every char* the library returns, the buffer of DecryptionAES_Export
 * included (free() from the library's own C runtime releases that one too);
 * NULL is fine. A text holding a private key goes to dvz_free_secret instead. */
DIVOVIVAZEZO_API void dvz_free(void* p);

/* Sealed requests (docs/wire-format.md): request data sealed with HPKE (RFC 9180;
 * X25519, HKDF-SHA256, AES-128-GCM) for the short-code service's public key, so
 * that only the holder of its private key opens it and any change to any of its
 * bytes, or to its path, is refused. Keys travel as key texts: 43 base64url
 * characters, the key's 32 bytes without padding. A key id is the first 4 bytes
 * of the public key's SHA-256 digest, as 8 lower-case hexadecimal digits.
 *
 * A library built with the CMake setting DIVOVIVAZEZO_SEALING_KEY seals every
 * address that its builders make (dvz_bitanswer_address, dvz_fno_address and
 * QRCodeHelper's members) for that key, and then draws no seed letters and
 * leaves rand() alone; the functions below seal for a key given at run time.
 * Every seal draws a new ephemeral key from the operating system's random
 * source. */

/* The key text compiled in as DIVOVIVAZEZO_SEALING_KEY, or NULL when there is
 * none (a static text). */
DIVOVIVAZEZO_API const char* dvz_sealing_key(void);

/* As dvz_bitanswer_address and dvz_fno_address, sealed for public_key_text.
 * Also DVZ_E_KEY for a text that is no public key (or one nothing can be sealed
 * for), DVZ_E_RANDOM when the random source fails. */
DIVOVIVAZEZO_API dvz_status dvz_bitanswer_sealed_address(const char* public_key_text, const char* request_text,
                                                         int kind, char** address);
DIVOVIVAZEZO_API dvz_status dvz_fno_sealed_address(const char* public_key_text, const char* request_code,
                                                   const char* license_code, const char* machine_id,
                                                   const char* product_name, int kind, char** address);

/* A new key pair from the operating system's random source: on success
 * *private_key_text (release it with dvz_free_secret) and *public_key_text
 * (dvz_free); on any error both are set to NULL. */
DIVOVIVAZEZO_API dvz_status dvz_generate_key_pair(char** private_key_text, char** public_key_text);

/* The public key text of a private key text, which may end in one line end as a
 * key file holds it; on any error *public_key_text is set to NULL. */
DIVOVIVAZEZO_API dvz_status dvz_public_key(const char* private_key_text, char** public_key_text);

/* The key id of a public key text (release it with dvz_free). */
DIVOVIVAZEZO_API dvz_status dvz_key_id(const char* public_key_text, char** key_id);

/* Overwrites a text that holds a private key with zeros, then releases it; NULL
 * is fine. */
DIVOVIVAZEZO_API void dvz_free_secret(char* text);

/* The private keys that open sealed requests: one or more, such as an old and a
 * new key during a rotation. Released, its keys wiped, with dvz_key_ring_free. */
typedef struct dvz_key_ring dvz_key_ring;

/* A key ring of `count` private key texts, each of which may end in one line
 * end as a key file holds it. DVZ_E_EMPTY for none, DVZ_E_KEY for a text that is
 * no private key, DVZ_E_DUPLICATE_KEY for two keys of one key id; on any error
 * *ring is set to NULL. */
DIVOVIVAZEZO_API dvz_status dvz_key_ring_new(const char* const* private_key_texts, size_t count,
                                             dvz_key_ring** ring);
DIVOVIVAZEZO_API void dvz_key_ring_free(dvz_key_ring* ring); /* NULL is fine */

/* dvz_open that also opens sealed requests, with the keys of `ring` (NULL: none,
 * as dvz_open). A sealed request opens only from an address or an origin-form
 * target ("/Activation/FnoActive?request=2..."), whose path it was sealed with:
 * bare sealed data is DVZ_E_PATH. Further statuses: DVZ_E_NO_KEY_RING without a
 * ring, DVZ_E_UNKNOWN_KEY for a key that is not in it, DVZ_E_DOES_NOT_OPEN when
 * the tag does not verify, DVZ_E_NOT_REQUEST for data that is not canonical
 * base64url. Writes nothing to any stream. */
DIVOVIVAZEZO_API dvz_status dvz_open_with_keys(const char* address_or_request_data, const dvz_key_ring* ring,
                                               dvz_request** request);

/* 1 for a sealed request, 0 for one in the seed envelope and for NULL. */
DIVOVIVAZEZO_API int dvz_request_sealed(const dvz_request* r);
/* The key id that a sealed request was sealed for (8 lower-case hexadecimal
 * digits); NULL for the seed envelope and for NULL. */
DIVOVIVAZEZO_API const char* dvz_request_key_id(const dvz_request* r);

/* Static texts, valid as long as the library is loaded: never release them. */

/* A short English sentence, never NULL: "unknown status" for a value that is no
 * dvz_status. */
DIVOVIVAZEZO_API const char* dvz_status_text(dvz_status s);
DIVOVIVAZEZO_API const char* dvz_version(void);         /* the project version, e.g. "1.2.0" */
DIVOVIVAZEZO_API const char* dvz_service_address(void); /* the base address compiled in */
/* The path of a back end's (DVZ_BITANSWER, DVZ_FNO) requests of a kind
 * (DVZ_ACTIVATION, DVZ_RETURN), e.g. "/Activation/FnoActive", which the
 * builders follow with "?request=" and the request data; NULL for any other
 * back end or kind. */
DIVOVIVAZEZO_API const char* dvz_request_path(int backend, int kind);

/* Opens an envelope body (the request data less its 4-letter seed) sealed under
 * seed, leniently: the function of QRCodeHelper.h's interface, declared here
 * too. Returns the payload in a buffer of at least 2048 bytes, which the
 * caller releases with dvz_free; NULL when an argument is NULL or memory runs
 * out. A damaged padding gives the empty text and writes a message to standard
 * output; dvz_open checks strictly and writes nothing. */
DIVOVIVAZEZO_API char* DecryptionAES_Export(const char* seed, const char* cipherText);

#ifdef __cplusplus
}
#endif

#endif /* DIVOVIVAZEZO_H */
