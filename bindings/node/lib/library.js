'use strict';
// Finding the shared library and declaring its C functions for koffi.

const fs = require('fs');
const path = require('path');
const koffi = require('koffi');

// The environment variable that names the library file to load.
const LIBRARY_VARIABLE = 'DIVOVIVAZEZO_LIBRARY';

const FILE_NAMES = process.platform === 'win32' ? ['DIvOvivaZezo.dll'] : ['libDIvOvivaZezo.so.1', 'libDIvOvivaZezo.so'];

// The package carries a library for each platform in native/PLATFORM-ARCH/.
const BESIDE = path.join(__dirname, '..', 'native', `${process.platform}-${process.arch}`);

// Every C function the binding calls. Texts go in as NUL-terminated bytes and come
// back as pointers, read as bytes (they need not be UTF-8).
const FUNCTIONS = {
  dvz_bitanswer_address: 'int dvz_bitanswer_address(const uint8_t *request_text, int kind, _Out_ void **address)',
  dvz_fno_address: 'int dvz_fno_address(const uint8_t *request_code, const uint8_t *license_code, ' +
    'const uint8_t *machine_id, const uint8_t *product_name, int kind, _Out_ void **address)',
  dvz_bitanswer_sealed_address: 'int dvz_bitanswer_sealed_address(const uint8_t *public_key, ' +
    'const uint8_t *request_text, int kind, _Out_ void **address)',
  dvz_fno_sealed_address: 'int dvz_fno_sealed_address(const uint8_t *public_key, const uint8_t *request_code, ' +
    'const uint8_t *license_code, const uint8_t *machine_id, const uint8_t *product_name, int kind, ' +
    '_Out_ void **address)',
  dvz_open_with_keys: 'int dvz_open_with_keys(const uint8_t *address_or_data, void *ring, _Out_ void **request)',
  dvz_request_sealed: 'int dvz_request_sealed(void *request)',
  dvz_request_key_id: 'void *dvz_request_key_id(void *request)',
  dvz_request_backend: 'int dvz_request_backend(void *request)',
  dvz_request_kind: 'int dvz_request_kind(void *request)',
  dvz_request_seed: 'void *dvz_request_seed(void *request)',
  dvz_request_payload: 'void *dvz_request_payload(void *request)',
  dvz_request_field: 'void *dvz_request_field(void *request, int field)',
  dvz_request_free: 'void dvz_request_free(void *request)',
  dvz_free: 'void dvz_free(void *pointer)',
  dvz_free_secret: 'void dvz_free_secret(void *text)',
  dvz_generate_key_pair: 'int dvz_generate_key_pair(_Out_ void **private_key, _Out_ void **public_key)',
  dvz_public_key: 'int dvz_public_key(const uint8_t *private_key, _Out_ void **public_key)',
  dvz_key_id: 'int dvz_key_id(const uint8_t *public_key, _Out_ void **key_id)',
  dvz_key_ring_new: 'int dvz_key_ring_new(const uint8_t **private_keys, size_t count, _Out_ void **ring)',
  dvz_key_ring_free: 'void dvz_key_ring_free(void *ring)',
  dvz_sealing_key: 'const char *dvz_sealing_key(void)',
  dvz_status_text: 'const char *dvz_status_text(int status)',
  dvz_version: 'const char *dvz_version(void)',
  dvz_service_address: 'const char *dvz_service_address(void)',
};

// The places to try, in order: a path or a name for the loader's search.
function candidates() {
  const named = process.env[LIBRARY_VARIABLE];
  if (named) return [named]; // a library named explicitly is the one wanted: no other copy
  return [...FILE_NAMES.map((name) => path.join(BESIDE, name)), ...FILE_NAMES];
}

function declare(library) {
  const functions = {};
  for (const [name, prototype] of Object.entries(FUNCTIONS)) functions[name] = library.func(prototype);
  // The bytes of a text the library returns are copied out with the C runtime's
  // strlen and memcpy: koffi.decode with a length makes a new array type on every
  // call, which koffi keeps (leak-check.js shows the growth). A library on Windows
  // does not pass its C runtime's functions on, so they come from msvcrt itself.
  const runtime = process.platform === 'win32' ? koffi.load('msvcrt.dll') : library;
  functions.strlen = runtime.func('size_t strlen(const void *text)');
  functions.memcpy = runtime.func('void *memcpy(void *destination, const void *source, size_t length)');
  return functions;
}

// The library's functions and the path or name it was loaded from. Throws an Error
// naming every place tried when no usable library is found.
function load() {
  const tried = [];
  for (const place of candidates()) {
    if (path.isAbsolute(place) && !fs.existsSync(place)) {
      tried.push(`${place} (no such file)`);
      continue;
    }
    try {
      return { functions: declare(koffi.load(place)), path: place };
    } catch (error) {
      tried.push(`${place} (${error.message})`);
    }
  }
  throw new Error(`divovivazezo: the DIvOvivaZezo shared library was not found; tried ${tried.join('; ')}. ` +
    `Set ${LIBRARY_VARIABLE} to the library's path.`);
}

module.exports = { load, LIBRARY_VARIABLE };
