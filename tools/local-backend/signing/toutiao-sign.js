// The local deployment's Toutiao signature (tools/local-backend/stand_in_signatures.h): the
// creator sites' stand-in accepts exactly this "a_bogus".
function lttDigest(text) {
  var bytes = new TextEncoder().encode(text);
  var hash = 0x811c9dc5;
  for (var i = 0; i < bytes.length; i++) {
    hash ^= bytes[i];
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return ('00000000' + hash.toString(16)).slice(-8);
}
function getABogus(address, body, userAgent) {
  return 'ltt-' + lttDigest(address + '\n' + body + '\n' + userAgent);
}
getABogus(param1, param2, param3);
