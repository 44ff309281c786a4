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

-- Counts a check's outcome; refuses further checks after ten failures in
-- five minutes (the login allows five per address; these checks run inside a
-- member's own session, where a user may mistype on several screens).
create or replace function pomini_count_check(p_ok boolean) returns boolean
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
declare
    me varchar := pomini_mid();
    f record;
begin
    if me is null then
        return false;
    end if;
    select * into f from pomini_check_failure where check_mid = me;
    if found and f.first_at < now() - interval '5 minutes' then
        delete from pomini_check_failure where check_mid = me;
        found := false;
    end if;
    if found and f.failures >= 10 and f.first_at >= now() - interval '5 minutes' then
        raise exception '비밀번호 확인 실패가 너무 많습니다. 잠시 후 다시 시도하십시오.'
            using errcode = '42501';
    end if;
    if p_ok then
        delete from pomini_check_failure where check_mid = me;
    else
        insert into pomini_check_failure (check_mid, failures, first_at) values (me, 1, now())
        on conflict (check_mid) do update set failures = pomini_check_failure.failures + 1;
    end if;
    return p_ok;
end
$$;
revoke all on function pomini_count_check(boolean) from public;

create or replace function pomini_check_admin_password(p_pw text) returns boolean
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
begin
    return pomini_count_check(coalesce((select pomini_password_matches(p_pw, mmspw) from member
                                        where mid = pomini_mid()), false));
end
$$;
create or replace function pomini_check_admin_password(p_mmsid text, p_pw text) returns boolean
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
begin
    return pomini_count_check(coalesce((select pomini_password_matches(p_pw, mmspw) from member
                                        where mid = pomini_mid() and mmsid = p_mmsid), false));
end
$$;
create or replace function pomini_check_user_password(p_puid text, p_pw text) returns boolean
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
begin
    return pomini_count_check(coalesce((select pomini_password_matches(p_pw, pupw) from puser
                                        where member_mid = pomini_mid() and puid = p_puid), false));
end
$$;

-- The member row's routing and state columns are the operator's.
create or replace function pomini_guard_member_row() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if not has_function_privilege('pomini_mid()', 'execute') or pomini_mid() is null then
        return coalesce(new, old);
    end if;
    if tg_op = 'DELETE' or new.mid is distinct from old.mid or new.medate is distinct from old.medate
       or new.mchk is distinct from old.mchk or new.mserver is distinct from old.mserver then
        raise exception 'these member columns are read-only for its sessions'
            using errcode = '42501';
    end if;
    return new;
end
$$;
drop trigger if exists member_guard_row on member;
create trigger member_guard_row before update or delete on member
    for each row execute function pomini_guard_member_row();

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

-- The cipher key of a member's numbers.
create or replace function pomini_juno_key(p_mid text) returns bytea
    language sql stable
    set search_path = pg_catalog, public
as $$
    select case when value ~ '^[0-9]{10}$' then convert_to(value, 'UTF8')
           else substring(hmac(convert_to(coalesce(p_mid, ''), 'UTF8'), convert_to(value, 'UTF8'),
                               'sha256') from 1 for 16) end
    from pomini_key where name = 'juno'
$$;
revoke all on function pomini_juno_key(text) from public;

create or replace function pomini_juno_encrypt(p_plain text) returns text
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select case when p_plain is null or btrim(p_plain) = '' then p_plain
           else encode(encrypt(convert_to(p_plain, 'UTF8'), pomini_juno_key(pomini_mid()), 'cast5'),
                       'hex') end
$$;

-- The same for the owner's maintenance (imports, tests), which writes numbers
-- of a member it names.
create or replace function pomini_juno_encrypt(p_plain text, p_mid text) returns text
    language sql stable
    set search_path = pg_catalog, public
as $$
    select case when p_plain is null or btrim(p_plain) = '' then p_plain
           else encode(encrypt(convert_to(p_plain, 'UTF8'), pomini_juno_key(p_mid), 'cast5'),
                       'hex') end
$$;
revoke all on function pomini_juno_encrypt(text, text) from public;

-- Decrypts only what stands in the caller's own rows: a ciphertext taken
-- from elsewhere (another member, a copy) gives null.
create or replace function pomini_juno_decrypt(p_hex text) returns varchar
    language plpgsql stable security definer
    set search_path = pg_catalog, public
as $$
declare
    me varchar := pomini_mid();
begin
    if p_hex is null or btrim(p_hex) = '' then
        return null;
    end if;
    if me is null or not exists (select from site where member_mid = me
                                 and (btrim(ssecno) = btrim(p_hex)
                                      or btrim(sadminjuno) = btrim(p_hex))) then
        return null;
    end if;
    return encode(decrypt(decode(left(btrim(p_hex), 50), 'hex'), pomini_juno_key(me), 'cast5'),
                  'escape')::varchar(14);
exception when others then
    return null;
end
$$;
