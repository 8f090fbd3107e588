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
  /** The four letters of the seed. */
  readonly seed: string;
  readonly payload: Buffer;
}
/** A request opened and checked by openRequest (a frozen object). */
export type OpenedRequest =
  | (OpenedRequestBase & { readonly backend: typeof Backend.BITANSWER; readonly fields: BitanswerFields })
  | (OpenedRequestBase & { readonly backend: typeof Backend.FNO; readonly fields: FnoFields });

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
 * Opens a request address, or bare request data (seed and body), and checks it
 * strictly: the padding, the layout, the identifyCode, the path against the layout.
 * @throws RequestError with the status of the first fault found.
 */
export declare function openRequest(addressOrData: Text): OpenedRequest;

/** The version of the loaded library, e.g. "1.2.0". */
export declare function libraryVersion(): string;

/** The service base address compiled into the loaded library. */
export declare function serviceAddress(): string;

/** The path (or, from the system's search path, the name) the library was loaded from. */
export declare function libraryPath(): string;
