-- The key of the encrypted resident numbers (site administrator's number) stays
-- in the database; members reach it only through the functions below.

create table pomini_key (
    name text primary key,
    value text not null
);
revoke all on pomini_key from public;

-- A fresh installation gets a random 10-digit key; an existing one is set with
-- pomini-tool before any number is written.
insert into pomini_key (name, value)
select 'juno', lpad(((('x' || encode(gen_random_bytes(8), 'hex'))::bit(63)::bigint) % 10000000000)::text, 10, '0')
on conflict (name) do nothing;
