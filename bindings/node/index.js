'use strict';
// DIvOvivaZezo: the QR-code texts of offline licence requests, and their opening.
//
// A thin binding of the DIvOvivaZezo shared library's C interface through koffi: the
// library does all the work, so the addresses and the strict reading are the same
// in every language. The library is looked for in this order: the file named by the
// environment variable DIVOVIVAZEZO_LIBRARY (then only there), the copy the package
// carries for this platform (native/PLATFORM-ARCH/), then the system's search path.

const { load } = require('./lib/library');

const { functions: c, path: libraryFile } = load();

/** What a request asks for. */
const Kind = Object.freeze({ ACTIVATION: 0, RETURN: 1 });

/** The licensing back end whose request an address carries. */
const Backend = Object.freeze({ BITANSWER: 1, FNO: 2 });

/** The library's status codes (dvz_status). */
const Status = Object.freeze({
  OK: 0,
  ARGUMENT: 1,
  EMPTY: 2,
  NO_MEMORY: 3,
  NOT_REQUEST: 4,
  DOES_NOT_OPEN: 5,
  LAYOUT: 6,
  IDENTIFY_CODE: 7,
  PATH: 8,
  AMBIGUOUS: 9,
  NO_KEY_RING: 10,
  UNKNOWN_KEY: 11,
  KEY: 12,
  DUPLICATE_KEY: 13,
  RANDOM: 14,
});

const STATUS_NAMES = Object.fromEntries(Object.entries(Status).map(([name, value]) => [value, name]));

// A number for a parameter of C's int; -1, which names nothing, for any other (koffi
// would pass 2 ** 32 + 5 wrapped around and 1.5 cut, perhaps to a value that names
// something).
function cInt(value) {
  return Number.isInteger(value) && value >= -(2 ** 31) && value <= 2 ** 31 - 1 ? value : -1;
}

/** The library refused a call: `status` says why, the message is the library's. */
class RequestError extends Error {
  constructor(status, message) {
    super(message === undefined ? c.dvz_status_text(cInt(status)) : message);
    this.name = 'RequestError';
    /** One of Status, or a status newer than this binding. */
    this.status = status;
  }

  /** The status's name in Status, e.g. 'NOT_REQUEST' ('UNKNOWN_<status>' for a newer one). */
  get statusName() {
    return STATUS_NAMES[this.status] || `UNKNOWN_${this.status}`;
  }
}

// dvz_field, in the order in which the fields stand in a payload.
const FIELDS = [
  [0, 'requestInfo'],
  [1, 'requestCode'],
  [2, 'licenseCode'],
  [5, 'identifyCode'],
  [3, 'machineId'],
  [4, 'productName'],
];

function invalid(name, what) {
  const error = new TypeError(`${name} ${what}`);
  error.code = 'ERR_INVALID_ARG_VALUE';
  return error;
}

// A text for the library: a string as UTF-8, a Buffer or Uint8Array as it is, with
// the terminating NUL.
function textIn(value, name) {
  let bytes;
  if (typeof value === 'string') bytes = Buffer.from(value, 'utf8');
  else if (value instanceof Uint8Array) bytes = Buffer.from(value.buffer, value.byteOffset, value.byteLength);
  else throw new TypeError(`${name} must be a string, a Buffer or a Uint8Array, not ${describe(value)}`);
  if (bytes.includes(0)) throw invalid(name, 'contains a NUL character');
  return Buffer.concat([bytes, Buffer.alloc(1)]);
}

function describe(value) {
  return value === null ? 'null' : Array.isArray(value) ? 'an array' : typeof value;
}

function kindIn(kind) {
  if (!Number.isInteger(kind)) throw new TypeError(`kind must be a Kind, not ${describe(kind)}`);
  // Any other value goes to the library, which refuses it.
  return cInt(kind);
}

// A copy of the bytes of a text the library returns (null for a null pointer).
function bytesOut(pointer) {
  if (pointer === null) return null;
  const bytes = Buffer.alloc(Number(c.strlen(pointer)));
  if (bytes.length > 0) c.memcpy(bytes, pointer, bytes.length);
  return bytes;
}

function takeAddress(status, out) {
  try {
    if (status !== Status.OK) throw new RequestError(status);
    if (out[0] === null) throw new RequestError(Status.NO_MEMORY);
    return bytesOut(out[0]).toString('utf8');
  } finally {
    c.dvz_free(out[0]);
  }
}

// A private key text for the library, as textIn gives it but in the one Buffer that
// holds a copy (outside Node's shared pool), for the caller to overwrite once the
// library has read it.
function secretIn(value, name) {
  let text;
  if (typeof value === 'string') {
    text = Buffer.alloc(Buffer.byteLength(value, 'utf8') + 1);
    text.write(value, 'utf8');
  } else if (value instanceof Uint8Array) {
    text = Buffer.alloc(value.byteLength + 1);
    text.set(value);
  } else {
    throw new TypeError(`${name} must be a string, a Buffer or a Uint8Array, not ${describe(value)}`);
  }
  if (text.subarray(0, -1).includes(0)) {
    text.fill(0);
    throw invalid(name, 'contains a NUL character');
  }
  return text;
}

/**
 * The request address (the QR code's text) for a Bitanswer request text.
 * Throws RequestError: EMPTY for an empty text, ARGUMENT for a kind other than
 * activation (0) or return (1); TypeError for a NUL in the text or a wrong type.
 */
function bitanswerAddress(text, kind = Kind.ACTIVATION) {
  const out = [null];
  const status = c.dvz_bitanswer_address(textIn(text, 'text'), kindIn(kind), out);
  return takeAddress(status, out);
}

/**
 * The request address (the QR code's text) for an FNO request.
 * Throws RequestError: EMPTY for an empty request code, or an empty licence code of
 * an activation; AMBIGUOUS for values whose payload could be read more than one
 * way; ARGUMENT for an unknown kind. TypeError for a NUL in a value or a wrong type.
 */
function fnoAddress(requestCode, licenseCode, machineId, productName, kind = Kind.ACTIVATION) {
  const values = [
    textIn(requestCode, 'requestCode'),
    textIn(licenseCode, 'licenseCode'),
    textIn(machineId, 'machineId'),
    textIn(productName, 'productName'),
  ];
  const out = [null];
  const status = c.dvz_fno_address(...values, kindIn(kind), out);
  return takeAddress(status, out);
}

/**
 * The request address of a Bitanswer request sealed for a service's public key
 * text (43 base64url characters), which only the holder of its private key opens.
 * Throws RequestError as bitanswerAddress does, and KEY for a text that is no
 * public key, RANDOM when the system's random source fails.
 */
function sealedBitanswerAddress(publicKey, text, kind = Kind.ACTIVATION) {
  const out = [null];
  const status = c.dvz_bitanswer_sealed_address(textIn(publicKey, 'publicKey'), textIn(text, 'text'),
    kindIn(kind), out);
  return takeAddress(status, out);
}

/** The request address of an FNO request sealed for a public key text (as fnoAddress). */
function sealedFnoAddress(publicKey, requestCode, licenseCode, machineId, productName, kind = Kind.ACTIVATION) {
  const values = [
    textIn(publicKey, 'publicKey'),
    textIn(requestCode, 'requestCode'),
    textIn(licenseCode, 'licenseCode'),
    textIn(machineId, 'machineId'),
    textIn(productName, 'productName'),
  ];
  const out = [null];
  const status = c.dvz_fno_sealed_address(...values, kindIn(kind), out);
  return takeAddress(status, out);
}

/**
 * A new key pair from the operating system's random source: privateKey, the private
 * key text in a Buffer (overwrite it, privateKey.fill(0), once it is stored or
 * used: the library's own copy is wiped before this returns), and publicKey, the
 * public key text, a string. Throws RequestError RANDOM when the source fails.
 */
function generateKeyPair() {
  const privateKey = [null];
  const publicKey = [null];
  const status = c.dvz_generate_key_pair(privateKey, publicKey);
  try {
    if (status !== Status.OK) throw new RequestError(status);
    return { privateKey: bytesOut(privateKey[0]), publicKey: bytesOut(publicKey[0]).toString('latin1') };
  } finally {
    c.dvz_free_secret(privateKey[0]);
    c.dvz_free(publicKey[0]);
  }
}

/**
 * The public key text of a private key text (which may end in one line end, as a
 * key file holds it). Throws RequestError KEY for a text that is no private key.
 */
function publicKeyOf(privateKey) {
  const text = secretIn(privateKey, 'privateKey');
  const out = [null];
  try {
    return takeAddress(c.dvz_public_key(text, out), out);
  } finally {
    text.fill(0);
  }
}

/** The key id of a public key text: 8 lower-case hexadecimal digits. Throws RequestError KEY. */
function keyIdOf(publicKey) {
  const out = [null];
  return takeAddress(c.dvz_key_id(textIn(publicKey, 'publicKey'), out), out);
}

// The library's ring of each KeyRing until it is closed; the garbage collector
// releases (and so wipes) the ring of one that was not.
const rings = new WeakMap();
const unclosedRings = new FinalizationRegistry((ring) => c.dvz_key_ring_free(ring));

function ringOf(keyRing) {
  if (!(keyRing instanceof KeyRing)) throw new TypeError(`keyRing must be a KeyRing, not ${describe(keyRing)}`);
  const ring = rings.get(keyRing);
  if (ring === undefined) throw new TypeError('keyRing is closed');
  return ring;
}

/**
 * The private keys that open sealed requests: one or more private key texts, such
 * as an old and a new key while a service's key changes. The library keeps its own
 * copies of the keys; close() wipes and releases them (as the garbage collector does
 * for a ring not closed). Give the texts as Buffers, and overwrite them once the
 * ring is made: a string cannot be wiped.
 */
class KeyRing {
  /**
   * Throws RequestError: EMPTY for no key, KEY for a text that is no private key,
   * DUPLICATE_KEY for two keys of one key id; TypeError for a value of another type.
   */
  constructor(privateKeys) {
    if (!Array.isArray(privateKeys)) {
      throw new TypeError(`privateKeys must be an array of key texts, not ${describe(privateKeys)}`);
    }
    const texts = [];
    try {
      privateKeys.forEach((key, index) => texts.push(secretIn(key, `privateKeys[${index}]`)));
      const out = [null];
      const status = c.dvz_key_ring_new(texts, texts.length, out);
      if (status !== Status.OK) throw new RequestError(status);
      rings.set(this, out[0]);
      unclosedRings.register(this, out[0], this);
    } finally {
      for (const text of texts) text.fill(0);
    }
  }

  /** Wipes and releases the keys; the ring opens nothing afterwards. Closing twice is fine. */
  close() {
    const ring = rings.get(this);
    if (ring === undefined) return;
    rings.delete(this);
    unclosedRings.unregister(this);
    c.dvz_key_ring_free(ring);
  }

  /** Whether close() has been called. */
  get closed() {
    return !rings.has(this);
  }
}

/**
 * Opens a request address, or bare request data (seed and body), and checks it
 * strictly: the padding, the payload's layout, the identifyCode, and the path
 * against the layout; with a KeyRing, sealed requests too (only from an address or
 * a target, whose path they were sealed with). Gives a frozen object: backend,
 * kind (null for bare request data), sealed, seed (null for a sealed request),
 * keyId (the key a sealed request was sealed for; null otherwise), payload (a
 * Buffer) and fields (Buffers under the layout's names, in payload order). Throws
 * RequestError with the status of the first fault found: NO_KEY_RING for a sealed
 * request without a ring, UNKNOWN_KEY for one sealed for a key not in the ring.
 */
function openRequest(addressOrData, keyRing) {
  const text = textIn(addressOrData, 'addressOrData');
  const ring = keyRing === undefined || keyRing === null ? null : ringOf(keyRing);
  const out = [null];
  const status = c.dvz_open_with_keys(text, ring, out);
  const request = out[0];
  try {
    if (status !== Status.OK) throw new RequestError(status);
    if (request === null) throw new RequestError(Status.NO_MEMORY);
    const fields = {};
    for (const [number, name] of FIELDS) {
      const value = bytesOut(c.dvz_request_field(request, number));
      if (value !== null) fields[name] = value;
    }
    const kind = c.dvz_request_kind(request);
    const sealed = c.dvz_request_sealed(request) !== 0;
    return Object.freeze({
      backend: c.dvz_request_backend(request),
      kind: kind < 0 ? null : kind,
      sealed,
      seed: sealed ? null : bytesOut(c.dvz_request_seed(request)).toString('utf8'),
      keyId: sealed ? bytesOut(c.dvz_request_key_id(request)).toString('latin1') : null,
      payload: bytesOut(c.dvz_request_payload(request)),
      fields: Object.freeze(fields),
    });
  } finally {
    c.dvz_request_free(request);
  }
}

/** The version of the loaded library, e.g. "1.2.0". */
function libraryVersion() {
  return c.dvz_version();
}

/** The service base address compiled into the loaded library. */
function serviceAddress() {
  return c.dvz_service_address();
}

/** The public key text that the loaded library's builders seal every address for, or null. */
function sealingKey() {
  return c.dvz_sealing_key();
}

/** The path (or, from the system's search path, the name) the library was loaded from. */
function libraryPath() {
  return libraryFile;
}

module.exports = {
  Backend,
  KeyRing,
  Kind,
  RequestError,
  Status,
  bitanswerAddress,
  fnoAddress,
  generateKeyPair,
  keyIdOf,
  libraryPath,
  libraryVersion,
  openRequest,
  publicKeyOf,
  sealedBitanswerAddress,
  sealedFnoAddress,
  sealingKey,
  serviceAddress,
};
