-- Secrets of a member's rows stay out of its sessions' reach: password hashes
-- are written (hashed by the triggers) but never read back, checks go through
-- functions that count failures, the member's own directory columns are the
-- operator's, and resident numbers decrypt only from the member's own rows.

-- Whether a user has a password, for the user list's mask.
alter table puser add column if not exists pupw_set boolean
    generated always as (coalesce(pupw, '') <> '') stored;

-- Failed password checks of a member session, in a window (like the login).
create table if not exists pomini_check_failure (
    check_mid varchar(10) primary key,
    failures integer not null,
    first_at timestamptz not null
);
revoke all on pomini_check_failure from public;

-- Resident numbers. A fresh installation gets a random key of full length
-- (16 characters, the cipher's longest) instead of the 10-digit form, and
-- with such a key each member encrypts under a key of its own derived from
-- it, so that two members' equal numbers do not show as equal ciphertexts.
-- A 10-digit key (set with pomini-tool db juno-key for numbers brought from
-- elsewhere) keeps the one shared key those numbers were written with.
update pomini_key
set value = translate(encode(gen_random_bytes(12), 'base64'), '+/', '-_')
where name = 'juno' and value ~ '^[0-9]{10}$'
  and not exists (select from site where coalesce(btrim(ssecno), '') <> ''
                                      or length(btrim(coalesce(sadminjuno, ''))) = 50);
