-- In a program user's session the member's passwords change only after the
-- old one was proven (pomini_prove_password), and the administrator ID not at all.
create or replace function pomini_guard_member_passwords() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if coalesce(current_setting('pomini.kind', true), '') = 'U'
       and (new.mmsid is distinct from old.mmsid
            or (new.mpw is distinct from old.mpw
                and coalesce(current_setting('pomini.proven_mpw', true), '') <> 'yes')
            or (new.mmspw is distinct from old.mmspw
                and coalesce(current_setting('pomini.proven_mmspw', true), '') <> 'yes')) then
        raise exception 'the member''s passwords change only with the old one'
            using errcode = '42501';
    end if;
    return new;
end
$$;

drop trigger if exists member_guard_passwords on member;
create trigger member_guard_passwords before update on member
    for each row execute function pomini_guard_member_passwords();
