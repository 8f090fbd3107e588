// Type declarations of the divovivazezo package (index.js).

/// <reference types="node" />

/** A text for the library: a string is encoded as UTF-8, bytes pass as they are. */
export type Text = string | Uint8Array;

/** What a request asks for. */
export declare const Kind: {
  readonly ACTIVATION: 0;
  readonly RETURN: 1;
};
export type Kind = (typeof Kind)[keyof typeof Kind];

/** The licensing back end whose request an address carries. */
export declare const Backend: {
  readonly BITANSWER: 1;
  readonly FNO: 2;
};
export type Backend = (typeof Backend)[keyof typeof Backend];

/** The library's status codes (dvz_status). */
export declare const Status: {
  readonly OK: 0;
  readonly ARGUMENT: 1;
  readonly EMPTY: 2;
  readonly NO_MEMORY: 3;
  readonly NOT_REQUEST: 4;
  readonly DOES_NOT_OPEN: 5;
  readonly LAYOUT: 6;
  readonly IDENTIFY_CODE: 7;
  readonly PATH: 8;
  readonly AMBIGUOUS: 9;
  /** A sealed request, opened without a KeyRing. */
  readonly NO_KEY_RING: 10;
  /** A sealed request for a key that is not in the KeyRing. */
  readonly UNKNOWN_KEY: 11;
  /** A key text that is no key. */
  readonly KEY: 12;
  /** Two keys of one key id for one KeyRing. */
  readonly DUPLICATE_KEY: 13;
  /** The operating system's random source gave nothing. */
  readonly RANDOM: 14;
};
export type Status = (typeof Status)[keyof typeof Status];

/** The library refused a call: `status` says why, the message is the library's. */
export declare class RequestError extends Error {
  /** The message defaults to the library's sentence for the status. */
  constructor(status: number, message?: string);
  readonly name: 'RequestError';
  /** One of Status, or a status newer than this binding. */
  readonly status: Status | number;
  /** The status's name in Status, e.g. 'NOT_REQUEST' ('UNKNOWN_<status>' for a newer one). */
  readonly statusName: string;
}

/** The payload's values under the layout's names, in payload order. */
export interface BitanswerFields {
  readonly requestInfo: Buffer;
  readonly identifyCode: Buffer;
}
export interface FnoFields {
  readonly requestCode: Buffer;
  readonly licenseCode: Buffer;
  readonly identifyCode: Buffer;
  readonly machineId: Buffer;
  readonly productName: Buffer;
}

interface OpenedRequestBase {
  /** null for bare request data, which names no path. */
  readonly kind: Kind | null;
  readonly payload: Buffer;
}
/** A request in the seed envelope: its seed, no key. */
interface UnsealedRequest {
  readonly sealed: false;
  /** The four letters of the seed. */
  readonly seed: string;
  readonly keyId: null;
}
/** A request sealed for a key of the KeyRing it was opened with: no seed. */
interface SealedRequest {
  readonly sealed: true;
  readonly seed: null;
  /** The key it was sealed for: 8 lower-case hexadecimal digits. */
  readonly keyId: string;
}
type OpenedLayout =
  | { readonly backend: typeof Backend.BITANSWER; readonly fields: BitanswerFields }
  | { readonly backend: typeof Backend.FNO; readonly fields: FnoFields };
/** A request opened and checked by openRequest (a frozen object). */
export type OpenedRequest = OpenedRequestBase & OpenedLayout & (UnsealedRequest | SealedRequest);

/** A new key pair: the private key text in a Buffer (overwrite it once used), the public key text. */
export interface KeyPair {
  readonly privateKey: Buffer;
  readonly publicKey: string;
}

/**
 * The private keys that open sealed requests, such as an old and a new key while a
 * service's key changes. close() wipes and releases the library's copies.
 */
export declare class KeyRing {
  /**
   * From private key texts (each may end in one line end, as a key file holds it);
   * give Buffers and overwrite them once the ring is made.
   * @throws RequestError EMPTY (no key), KEY (a text that is no private key), DUPLICATE_KEY.
   * @throws TypeError for a value of the wrong type or a NUL in a text.
   */
  constructor(privateKeys: readonly Text[]);
  /** Wipes and releases the keys; closing twice is fine. */
  close(): void;
  readonly closed: boolean;
}

/**
 * The request address (the QR code's text) for a Bitanswer request text.
 * @throws RequestError EMPTY for an empty text, ARGUMENT for an unknown kind.
 * @throws TypeError for a NUL in the text or a value of the wrong type.
 */
export declare function bitanswerAddress(text: Text, kind?: Kind): string;

/**
 * The request address (the QR code's text) for an FNO request; the licence code may
 * be empty only for a return.
 * @throws RequestError EMPTY, AMBIGUOUS (values the payload cannot tell apart) or ARGUMENT.
 * @throws TypeError for a NUL in a value or a value of the wrong type.
 */
export declare function fnoAddress(requestCode: Text, licenseCode: Text, machineId: Text, productName: Text,
                                   kind?: Kind): string;

/**
 * The request address of a Bitanswer request sealed for a public key text.
 * @throws RequestError as bitanswerAddress, KEY for a text that is no public key, RANDOM.
 */
export declare function sealedBitanswerAddress(publicKey: Text, text: Text, kind?: Kind): string;

/**
 * The request address of an FNO request sealed for a public key text.
 * @throws RequestError as fnoAddress, KEY for a text that is no public key, RANDOM.
 */
export declare function sealedFnoAddress(publicKey: Text, requestCode: Text, licenseCode: Text, machineId: Text,
                                         productName: Text, kind?: Kind): string;

/**
 * Opens a request address, or bare request data (seed and body), and checks it
 * strictly: the padding, the layout, the identifyCode, the path against the layout;
 * with a KeyRing, sealed requests too (from an address or a target only).
 * @throws RequestError with the status of the first fault found (NO_KEY_RING, UNKNOWN_KEY...).
 * @throws TypeError for a closed KeyRing or a value of the wrong type.
 */
export declare function openRequest(addressOrData: Text, keyRing?: KeyRing | null): OpenedRequest;

/**
 * A new key pair from the operating system's random source.
 * @throws RequestError RANDOM when the source fails.
 */
export declare function generateKeyPair(): KeyPair;

/**
 * The public key text of a private key text.
 * @throws RequestError KEY for a text that is no private key.
 */
export declare function publicKeyOf(privateKey: Text): string;

/**
 * The key id of a public key text: 8 lower-case hexadecimal digits.
 * @throws RequestError KEY for a text that is no public key.
 */
export declare function keyIdOf(publicKey: Text): string;

/** The public key text that the loaded library's builders seal every address for, or null. */
export declare function sealingKey(): string | null;

/** The version of the loaded library, e.g. "1.2.0". */
export declare function libraryVersion(): string;

/** The service base address compiled into the loaded library. */
export declare function serviceAddress(): string;

/** The path (or, from the system's search path, the name) the library was loaded from. */
export declare function libraryPath(): string;
