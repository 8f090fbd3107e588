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
 * Opens a request address, or bare request data (seed and body), and checks it
 * strictly: the padding, the payload's layout, the identifyCode, and the path
 * against the layout. Gives a frozen object: backend, kind (null for bare request
 * data), seed, payload (a Buffer) and fields (Buffers under the layout's names, in
 * payload order). Throws RequestError with the status of the first fault found.
 */
function openRequest(addressOrData) {
  const text = textIn(addressOrData, 'addressOrData');
  const out = [null];
  const status = c.dvz_open(text, out);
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
    return Object.freeze({
      backend: c.dvz_request_backend(request),
      kind: kind < 0 ? null : kind,
      seed: bytesOut(c.dvz_request_seed(request)).toString('utf8'),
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

/** The path (or, from the system's search path, the name) the library was loaded from. */
function libraryPath() {
  return libraryFile;
}

module.exports = {
  Backend,
  Kind,
  RequestError,
  Status,
  bitanswerAddress,
  fnoAddress,
  libraryPath,
  libraryVersion,
  openRequest,
  serviceAddress,
};
