// Validates a glB file with the Khronos glTF validator; prints the counts of errors and
// warnings, then each message; exits 0 only when there are none of either.
import { readFile } from 'node:fs/promises';
import validator from 'gltf-validator';

const path = process.argv[2];
const report = await validator.validateBytes(new Uint8Array(await readFile(path)), { maxIssues: 50 });
const { numErrors, numWarnings, messages } = report.issues;
console.log(`errors ${numErrors} warnings ${numWarnings}`);
for (const m of messages) console.log(`${m.severity} ${m.code} ${m.pointer ?? ''} ${m.message}`);
process.exit(numErrors === 0 && numWarnings === 0 ? 0 : 1);
