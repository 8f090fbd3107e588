// The opening of an FNO request address done with Node's own crypto and zlib, step
// by step as dvz_open does it for a well-formed address, so that scripts/bench.sh
// can set the library beside it in one run. Node seals its own addresses in the
// same layout (payloads of 1 KiB, 16 KiB and 1 MiB, nearly all request code) and
// times the opening alone.
//
// Usage: node bench/node-opening.mjs [--repetitions N] [--min-time SECONDS]
// Prints one JSON object per line: {"name": "fno_address_opening/node/BYTES",
// "repetition": i, "real_time_ns": t} with the time of one opening, and exits 3
// without timing when this Node has no zlib.crc32 (20.15 or later has it).
import { createCipheriv, createDecipheriv, createHash, randomBytes } from "node:crypto";
import zlib from "node:zlib";

const kSizes = [1 << 10, 1 << 14, 1 << 20];
const kRequestKey = "?request=";
const kOpening = '{"requestCode": "';
const kLicense = '","licenseCode": "';
const kIdentify = '","identifyCode": "';
const kMachine = '","machineId": "';
const kProduct = '","productName": "';
const kClosing = '"}';
const kLicenseCode = "7Q2KD-XM4RT-9BWPH-LJ8CN-3VFGY";
const kMachineId = "4c4c4544-0051-3510-8047-b4c04f4e3532abcd";
const kProductName = "Example Studio 2024";

function Options(argv) {
  const options = { repetitions: 1, minTime: 0.2 };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === "--repetitions") options.repetitions = Number(argv[++i]);
    else if (argv[i] === "--min-time") options.minTime = Number(argv[++i]);
    else throw new Error(`unknown option ${argv[i]}`);
  }
  return options;
}

// --- The steps of an opening ---

// 1. Split: the four letters after "?request=" are the seed, the rest the body.
function Split(address) {
  const data = address.indexOf(kRequestKey) + kRequestKey.length;
  return { seed: address.slice(data, data + 4), body: address.slice(data + 4) };
}

// 2. Key and IV: the first 16 characters of the seed's SHA-256 in base64url.
function KeyOfSeed(seed) {
  return Buffer.from(createHash("sha256").update(seed).digest("base64url").slice(0, 16), "latin1");
}

// 3. Base64url decode of the body.
function Decode(body) {
  return Buffer.from(body, "base64url");
}

// 4 and 5. AES-128-CBC, and the PKCS#7 check that final() makes (it throws on a
// damaged padding).
function Decipher(key, cipherBytes) {
  const decipher = createDecipheriv("aes-128-cbc", key, key);
  return Buffer.concat([decipher.update(cipherBytes), decipher.final()]);
}

// 6. The values between the layout's separators.
function Fields(payload) {
  const at = (text, from) => {
    const found = payload.indexOf(text, from, "latin1");
    if (found < 0) throw new Error(`no ${text}`);
    return found;
  };
  const license = at(kLicense, kOpening.length);
  const identify = at(kIdentify, license);
  const machine = at(kMachine, identify);
  const product = at(kProduct, machine);
  return {
    requestCode: payload.subarray(kOpening.length, license),
    licenseCode: payload.subarray(license + kLicense.length, identify),
    identifyCode: payload.toString("latin1", identify + kIdentify.length, machine),
    machineId: payload.toString("latin1", machine + kMachine.length, product),
    productName: payload.toString("latin1", product + kProduct.length, payload.length - kClosing.length),
  };
}

// 7. The identifyCode: zlib's CRC-32 of the request code and the licence code,
// bit 31 cleared.
function IdentifyCode(requestCode, licenseCode) {
  return (zlib.crc32(licenseCode, zlib.crc32(requestCode)) & 0x7fffffff) >>> 0;
}

function Open(address) {
  const { seed, body } = Split(address);
  const fields = Fields(Decipher(KeyOfSeed(seed), Decode(body)));
  if (String(IdentifyCode(fields.requestCode, fields.licenseCode)) !== fields.identifyCode) {
    throw new Error("identifyCode does not fit");
  }
  return {
    requestCode: fields.requestCode.toString("latin1"),
    licenseCode: fields.licenseCode.toString("latin1"),
    identifyCode: fields.identifyCode,
    machineId: fields.machineId,
    productName: fields.productName,
  };
}

// --- Addresses to open ---

function Seal(seed, payload) {
  const key = KeyOfSeed(seed);
  const cipher = createCipheriv("aes-128-cbc", key, key);
  return Buffer.concat([cipher.update(payload, "latin1"), cipher.final()]).toString("base64url");
}

// An FNO activation address whose payload is `bytes` bytes long or one more.
function AddressOfPayload(bytes) {
  const others = kOpening.length + kLicense.length + kIdentify.length + kMachine.length + kProduct.length +
                 kClosing.length + kLicenseCode.length + kMachineId.length + kProductName.length;
  let requestCode = randomBytes(bytes).toString("base64").slice(0, bytes - others - 10);
  let identifyCode;
  for (;;) {
    identifyCode = String(IdentifyCode(Buffer.from(requestCode, "latin1"), Buffer.from(kLicenseCode, "latin1")));
    if (others + requestCode.length + identifyCode.length >= bytes) break;
    requestCode += "Q";
  }
  const payload = kOpening + requestCode + kLicense + kLicenseCode + kIdentify + identifyCode + kMachine +
                  kMachineId + kProduct + kProductName + kClosing;
  const seed = "QwEr";
  return {
    address: "https://codes.example/Activation/FnoActive" + kRequestKey + seed + Seal(seed, payload),
    requestCode,
  };
}

// Nanoseconds per opening over batches that last at least minTime seconds.
function TimeOpenings(address, minTime) {
  let iterations = 1;
  for (;;) {
    const start = process.hrtime.bigint();
    for (let i = 0; i < iterations; i++) Open(address);
    const elapsed = Number(process.hrtime.bigint() - start);
    if (elapsed >= minTime * 1e9) return elapsed / iterations;
    iterations = Math.max(iterations * 2, Math.ceil((iterations * minTime * 1e9 * 1.2) / Math.max(elapsed, 1)));
  }
}

if (typeof zlib.crc32 !== "function") {
  console.error(`node-opening.mjs: Node ${process.versions.node} has no zlib.crc32 (20.15 or later has it)`);
  process.exit(3);
}
const options = Options(process.argv.slice(2));
const cases = kSizes.map((bytes) => ({ bytes, ...AddressOfPayload(bytes) }));
for (const { bytes, address, requestCode } of cases) {
  const opened = Open(address);
  if (opened.requestCode !== requestCode || opened.licenseCode !== kLicenseCode ||
      opened.machineId !== kMachineId || opened.productName !== kProductName) {
    throw new Error(`the opening of ${bytes} bytes does not give the sealed values`);
  }
}
for (let repetition = 0; repetition < options.repetitions; repetition++) {
  for (const { bytes, address } of cases) {
    const time = TimeOpenings(address, options.minTime);
    console.log(JSON.stringify({ name: `fno_address_opening/node/${bytes}`, repetition, real_time_ns: time }));
  }
}
