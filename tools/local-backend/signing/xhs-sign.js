// The local deployment's Xiaohongshu signature (tools/local-backend/stand_in_signatures.h): the
// creator sites' stand-in accepts exactly this "X-s".
function lttDigest(text) {
  var bytes = new TextEncoder().encode(text);
  var hash = 0x811c9dc5;
  for (var i = 0; i < bytes.length; i++) {
    hash ^= bytes[i];
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return ('00000000' + hash.toString(16)).slice(-8);
}
function getSign(path, data) {
  var text = data === null || data === undefined ? '' : JSON.stringify(data);
  return {'X-s': 'XYS_' + lttDigest(path + '\n' + text), 'X-t': Date.now()};
}
getSign(param1, JSON.parse(param2));
